#pragma once

#include "scene.h"

#include <QDir>

namespace kavren {
class SystemColorScheme;
} // namespace kavren

namespace kavren::screenshots {

// Photographs scenes: for each width and theme a new root window at that size, the scene's view,
// its preparation, a moment for animations and image loads, then a grab saved as PNG.
class SceneRenderer {
public:
    SceneRenderer(ServiceLocator& registry, const DemoLibrary& library, test::FakeCameraCaptureFacility& camera,
                  SystemColorScheme& desktop, QDir output);

    // Yields the number of pictures that could not be made.
    QCoro::Task<int> render(Scene scene);
    // The small window shown during a slow start-up, at its own size in both themes.
    QCoro::Task<int> renderStartupWindow();

private:
    QCoro::Task<bool> shoot(const Scene& scene, QSize size, bool dark);
    QCoro::Task<> applyTheme(bool dark);
    bool save(const QImage& picture, const QString& file) const;

    ServiceLocator& registry_;
    const DemoLibrary& library_;
    test::FakeCameraCaptureFacility& camera_;
    SystemColorScheme& desktop_;
    QDir output_;
};

} // namespace kavren::screenshots
