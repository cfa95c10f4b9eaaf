#pragma once

#include "startup/embedding_model_loader.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>

namespace kavren {

class ICameraCaptureFacility;
class IDesktopLauncher;
class IFolderChooser;
class IImageFileChooser;
class IModelFileChooser;
class ServiceLocator;
class StartupProgress;

// What start-up sets going after recovery: for the window and the commands that index, everything
// (re-embedding after a model change, folder watching, the indexer woken for queued photos); for
// commands that search or maintain without indexing, only the switch to the loaded model's vectors, so
// that no search mixes two models; for commands that only report, nothing, so they change nothing.
enum class StartupWork { all, modelSwitchOnly, none };

struct WiringOptions {
    // Where the model search starts beside the program; empty means the running executable's folder.
    QString executableFolder;
    // A model file tried when none is found in the model places; none by default (tests and demos give
    // the test model).
    QString modelAsset;
    // Whether the model is also looked for in the places of a build tree; off as an installed program.
    bool buildTreeModelPlaces = EmbeddingModelLoader::buildTreePlaces();
    // The manifest of downloadable models; empty means the installed one, else the built-in copy.
    QString modelManifest;
    // Makes the camera's capture facility; empty means Qt Multimedia's (tests and demos give their own).
    std::function<std::unique_ptr<ICameraCaptureFacility>()> cameraFacility;
    // The system-wide model folder an installed package documents; Windows has none (the program's folder).
#ifdef Q_OS_WIN
    QString systemModelFolder;
#else
    QString systemModelFolder = QStringLiteral("/usr/share/kavren/models");
#endif
    StartupWork work = StartupWork::all;
    // Told each step as it begins (its name, the steps done before it, all steps), for a start-up window.
    std::function<void(const QString& step, int done, int total)> progress;
    // The desktop and its dialogs as the controllers use them; unset means the real ones (tests give
    // their own).
    std::shared_ptr<IDesktopLauncher> desktop;
    std::shared_ptr<IFolderChooser> folderChooser;
    std::shared_ptr<IModelFileChooser> modelFileChooser;
    std::shared_ptr<IImageFileChooser> imageFileChooser;
};

// Builds every service in dependency order and registers each once: opens the database, loads the
// settings, the image model and the search index on the way, and sets nothing going.
QCoro::Task<> wireServices(ServiceLocator& registry, WiringOptions options, StartupProgress& progress);

// Wires the services, then runs the start-up sequence over them. A failing unguarded step ends it with
// that failure; what was registered before stays.
QCoro::Task<> setupServiceLocator(ServiceLocator& registry, WiringOptions options = {});

} // namespace kavren
