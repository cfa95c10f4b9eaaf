#include "presentation/screens/main_shell/search_entry.h"

#include "application/navigation/navigation_controller.h"
#include "application/search/search_controller.h"
#include "core/utils/detached_task.h"

namespace kavren {

void enterSearch(PhotoSearchController& search, NavigationController& navigation)
{
    // Coming back from another screen keeps the crop being adjusted or the match; the search screen's
    // own entry starts a new capture.
    if (navigation.currentView() != AppView::search && search.step() != SearchStep::capture) {
        navigation.navigateTo(AppView::search);
        return;
    }
    search.setMode(SearchMode::camera);
    if (search.step() == SearchStep::capture) {
        if (search.camera().isIdle())
            startDetached(search.initCamera());
    } else {
        search.backToCapture();
    }
    navigation.navigateTo(AppView::search);
}

} // namespace kavren
