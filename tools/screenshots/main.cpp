// Renders every scene of the window, wide (1280 x 720) and narrow (420 x 860), light and dark, to
// <OUTPUT>/<scene>-<width>-<theme>.png over a demo library in a temporary data folder.
// Usage: screenshots OUTPUT_FOLDER [SCENE...]   (no scene names: all of them)
#include "demo_library.h"
#include "scene.h"
#include "scene_renderer.h"

#include "core/di/service_locator.h"
#include "core/theme/system_color_scheme.h"
#include "core/errors/error.h"
#include "core/utils/app_paths.h"
#include "core/utils/detached_task.h"
#include "startup/app_main.h"
#include "support/fake_camera_capture_facility.h"
#include "support/test_images.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace kavren;
using namespace kavren::screenshots;

namespace {

// The screenshots choose their theme explicitly; the desktop's preference plays no part.
class FixedColorScheme : public SystemColorScheme {
public:
    bool prefersDark() const override { return true; }
};

QCoro::Task<> run(QString output, QStringList only)
{
    int status = 0;
    try {
        WiringOptions options;
        options.modelAsset = QStringLiteral(KAVREN_TEST_MODEL);
        const QString cameraPicture = QDir(QDir::tempPath()).filePath(QStringLiteral("kavren-demo-print.jpg"));
        test::writeFile(QDir::tempPath(), QStringLiteral("kavren-demo-print.jpg"),
                        test::encodeImage(test::patternImage(1280, 720, 5), "jpeg"));
        options.cameraFacility = [cameraPicture] {
            auto camera = std::make_unique<test::FakeCameraCaptureFacility>();
            camera->cameraNames = {QStringLiteral("Studio Webcam")};
            camera->captureSource = cameraPicture;
            return camera;
        };
        ServiceLocator& registry = sl();
        const StartupOutcome outcome = co_await appMain(registry, std::move(options));
        if (!outcome)
            throw Error(QStringLiteral("start-up failed: ") + *outcome.failure);

        DemoLibrary library;
        co_await library.build(registry);
        FixedColorScheme desktop;
        SceneRenderer renderer(registry, library, desktop, QDir(output));
        for (const Scene& scene : allScenes()) {
            if (only.isEmpty() || only.contains(scene.name))
                status += co_await renderer.render(scene);
        }
    } catch (...) {
        std::fprintf(stderr, "screenshots: %s\n", qPrintable(errorText(std::current_exception())));
        status = 1;
    }
    QCoreApplication::exit(status == 0 ? 0 : 1);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never the user's data folder: the demo library lives in a temporary one.
    QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
    QApplication application(argc, argv);
    AppPaths::applyApplicationIdentity();
    const QStringList arguments = QApplication::arguments().mid(1);
    if (arguments.isEmpty()) {
        std::fprintf(stderr, "usage: screenshots OUTPUT_FOLDER [SCENE...]\n");
        return 1;
    }
    if (!QDir().mkpath(arguments.first())) {
        std::fprintf(stderr, "screenshots: cannot create %s\n", qPrintable(arguments.first()));
        return 1;
    }
    QTimer::singleShot(0, [&] { startDetached(run(arguments.first(), arguments.mid(1))); });
    return QApplication::exec();
}
