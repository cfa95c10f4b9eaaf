// Renders every scene of the window, wide (1280 x 720) and narrow (420 x 860), light and dark, to
// <OUTPUT>/<scene>-<width>-<theme>.png over a demo library in a temporary data folder.
// Usage: screenshots [--no-model] OUTPUT_FOLDER [SCENE...]   (no scene names: all of them)
// With --no-model no image model is found, and the pictures are named <scene>-no-model-<width>-<theme>.png.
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
#include <QDir>
#include <QFileInfo>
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

QCoro::Task<> run(QString output, QStringList only, bool withModel)
{
    int status = 0;
    // Without a model, the search looks only in empty folders of its own.
    QTemporaryDir nowhere;
    try {
        WiringOptions options;
        options.modelAsset = QStringLiteral(KAVREN_TEST_MODEL);
        if (!withModel) {
            options.modelAsset = nowhere.filePath(QStringLiteral("clip_vit_b32.onnx"));
            options.executableFolder = nowhere.path();
            options.systemModelFolder = nowhere.path();
            QDir::setCurrent(nowhere.path());
        }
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
        for (Scene scene : allScenes()) {
            if (!only.isEmpty() && !only.contains(scene.name))
                continue;
            if (!withModel)
                scene.name += QStringLiteral("-no-model");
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
    QStringList arguments = QApplication::arguments().mid(1);
    const bool withModel = !arguments.removeOne(QStringLiteral("--no-model"));
    if (arguments.isEmpty()) {
        std::fprintf(stderr, "usage: screenshots [--no-model] OUTPUT_FOLDER [SCENE...]\n");
        return 1;
    }
    if (!QDir().mkpath(arguments.first())) {
        std::fprintf(stderr, "screenshots: cannot create %s\n", qPrintable(arguments.first()));
        return 1;
    }
    // Absolute, as a run without a model works from a folder of its own.
    const QString output = QFileInfo(arguments.first()).absoluteFilePath();
    QTimer::singleShot(0, [&] { startDetached(run(output, arguments.mid(1), withModel)); });
    return QApplication::exec();
}
