#pragma once

#include "application/navigation/app_view.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace kavren {
class KavrenApp;
class ServiceLocator;
} // namespace kavren

namespace kavren::test {
class FakeCameraCaptureFacility;
} // namespace kavren::test

namespace kavren::screenshots {

class DemoLibrary;

// What a scene may use to bring the window into its state.
struct SceneContext {
    ServiceLocator& registry;   // the controllers and services of the demo application
    KavrenApp& window;          // the root, already shown at the shot's size on the scene's view
    const DemoLibrary& library; // the demo photos and their folder
    test::FakeCameraCaptureFacility& camera; // the demo's camera, to unplug or slow down
};

// One state of the window to photograph, in both widths and both themes.
struct Scene {
    QString name;  // the pictures are <name>-<width>-<theme>.png
    AppView view;  // shown before `prepare` runs
    // Brings the controllers or the screen into the scene's state; empty for a screen as it opens.
    std::function<QCoro::Task<>(SceneContext context)> prepare;
    // For a state that lasts only while some work runs: started once the window has settled, the
    // picture is taken while it runs, and it is awaited afterwards.
    std::function<QCoro::Task<>(SceneContext context)> during = {};
    // The window as it is when start-up failed with this text.
    std::optional<QString> startupFailure = std::nullopt;
    // Taken before the demo photos are added.
    bool emptyLibrary = false;
};

// Every scene, in the order they are rendered (a scene may rely on the state the ones before it left).
std::vector<Scene> allScenes();

} // namespace kavren::screenshots
