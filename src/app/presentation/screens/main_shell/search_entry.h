#pragma once

namespace kavren {

class NavigationController;
class PhotoSearchController;

// What "Find Photo" does wherever it is chosen. Coming from another screen to a search past its capture
// step only shows the search screen, the crop or the match as left. Otherwise: camera mode; at the
// capture step the camera is started unless it is ready or starting, at any later step the search goes
// back to capture; then the search screen is shown.
void enterSearch(PhotoSearchController& search, NavigationController& navigation);

} // namespace kavren
