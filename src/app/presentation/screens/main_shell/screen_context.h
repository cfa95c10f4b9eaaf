#pragma once

namespace kavren {

class HealthController;
class IImageFileChooser;
class LibraryController;
class NavigationController;
class PhotoSearchController;
class SettingsController;
class SnackBar;

// What every screen may use: the five controllers (owned by the registry, alive for the whole process),
// the window's snack-bar and the chooser of query image files. A screen keeps the references it needs
// and connects to the controllers' changed() signals.
struct ScreenContext {
    NavigationController& navigation;
    SettingsController& settings;
    LibraryController& library;
    HealthController& health;
    PhotoSearchController& search;
    SnackBar& snackBar;
    IImageFileChooser& imageFiles;
};

} // namespace kavren
