#pragma once

#include <QString>

#include <optional>

namespace kavren {

class HealthController;
class IImageFileChooser;
class ImageLoader;
class LibraryController;
class ModelDownloadController;
class NavigationController;
class PhotoSearchController;
class SettingsController;
class SnackBar;

// What every screen may use: the five controllers (owned by the registry, alive for the whole process),
// the window's snack-bar, the chooser of query image files, the picture loader all screens share and where
// the database file lives (absent for an in-memory database) and the image model's download. A screen keeps the references it needs and
// connects to the controllers' changed() signals.
struct ScreenContext {
    NavigationController& navigation;
    SettingsController& settings;
    LibraryController& library;
    HealthController& health;
    PhotoSearchController& search;
    SnackBar& snackBar;
    IImageFileChooser& imageFiles;
    ImageLoader& images;
    std::optional<QString> databasePath;
    // The image model's download; absent when the program has no manifest to download from.
    ModelDownloadController* modelDownload = nullptr;
};

} // namespace kavren
