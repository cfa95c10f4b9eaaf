#pragma once

namespace kavren {

class HealthController;
class LibraryController;
class NavigationController;
class PhotoSearchController;
class SettingsController;
class SnackBar;

// What every screen may use: the five controllers (owned by the registry, alive for the whole process)
// and the window's snack-bar. A screen keeps the references it needs and connects to the controllers'
// changed() signals.
struct ScreenContext {
    NavigationController& navigation;
    SettingsController& settings;
    LibraryController& library;
    HealthController& health;
    PhotoSearchController& search;
    SnackBar& snackBar;
};

} // namespace kavren
