// Renders every scene of the window, wide (1280 x 720) and narrow (420 x 860), light and dark, to
// <OUTPUT>/<scene>-<width>-<theme>.png over a demo library, and the start-up window to startup-<theme>.png.
// Usage: screenshots [--no-model] [--studio-home HOME] OUTPUT_FOLDER [SCENE...]   (no scene names: all)
// With --no-model no image model is found, and the pictures are named <scene>-no-model-<width>-<theme>.png.
// With --studio-home the library, the pictures and the data folder live in HOME as on a studio's computer
// (Pictures/Archive, .local/share), so that the pictures show such paths; HOME is written to, so
// take_screenshots.sh gives it a private, empty /home. Without it all of them are temporary folders.
#include "demo_library.h"
#include "demo_model_downloader.h"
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
#include <QFile>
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

struct Options {
    QString output;
    QStringList only;  // scene names; empty for all
    bool withModel = true;
    QString studioHome; // empty: temporary folders
};

// Where the model is looked for. With a studio home, as the installed program looks for it, and the
// test model, when wanted, in the data folder's model folder. Else the test model is given as the
// fallback, or, without a model, the search looks only in an empty folder.
void placeModel(WiringOptions& wiring, const Options& options, const QString& nowhere)
{
    if (!options.studioHome.isEmpty()) {
        wiring.executableFolder = QStringLiteral("/usr/lib/kavren");
        wiring.buildTreeModelPlaces = false;
        QDir::setCurrent(options.studioHome);
        if (options.withModel) {
            const QDir models(AppPaths::modelFolder());
            models.mkpath(QStringLiteral("."));
            QFile::copy(QStringLiteral(KAVREN_TEST_MODEL), models.filePath(QStringLiteral("clip_vit_b32.onnx")));
        }
        return;
    }
    if (options.withModel) {
        wiring.modelAsset = QStringLiteral(KAVREN_TEST_MODEL);
        return;
    }
    wiring.executableFolder = nowhere;
    wiring.systemModelFolder = nowhere;
    QDir::setCurrent(nowhere);
}

QCoro::Task<> run(Options options)
{
    int status = 0;
    // Without a model, the search looks only in empty folders of its own.
    QTemporaryDir nowhere;
    try {
        WiringOptions wiring;
        placeModel(wiring, options, nowhere.path());
        DemoLibrary library(options.studioHome);
        const QString cameraPicture = test::writeFile(library.printFolder(), QStringLiteral("webcam-still.jpg"),
                                                      test::encodeImage(test::patternImage(1280, 720, 5), "jpeg"));
        test::FakeCameraCaptureFacility* camera = nullptr; // owned by the camera service
        wiring.cameraFacility = [cameraPicture, &camera] {
            auto facility = std::make_unique<test::FakeCameraCaptureFacility>();
            facility->cameraNames = {QStringLiteral("Studio Webcam")};
            facility->captureSource = cameraPicture;
            camera = facility.get();
            return facility;
        };
        ServiceLocator& registry = sl();
        const StartupOutcome outcome = co_await appMain(registry, std::move(wiring));
        if (!outcome || !camera)
            throw Error(QStringLiteral("start-up failed: ") + outcome.failure.value_or(QStringLiteral("no camera")));

        // The model's download is pictured without a network.
        registry.registerSingleton<IModelDownloader>(std::make_shared<DemoModelDownloader>());

        FixedColorScheme desktop;
        SceneRenderer renderer(registry, library, *camera, desktop, QDir(options.output));
        bool built = false;
        for (Scene scene : allScenes()) {
            if (!options.only.isEmpty() && !options.only.contains(scene.name))
                continue;
            if (!scene.emptyLibrary && !built) {
                co_await library.build(registry);
                built = true;
            }
            if (!options.withModel)
                scene.name += QStringLiteral("-no-model");
            status += co_await renderer.render(scene);
        }
        if (options.only.isEmpty() || options.only.contains(QStringLiteral("startup")))
            status += co_await renderer.renderStartupWindow();
    } catch (...) {
        std::fprintf(stderr, "screenshots: %s\n", qPrintable(errorText(std::current_exception())));
        status = 1;
    }
    QCoreApplication::exit(status == 0 ? 0 : 1);
}

// The value after `name`, taken out of the arguments; empty when absent.
QString takeValue(QStringList& arguments, const QString& name)
{
    const qsizetype at = arguments.indexOf(name);
    if (at < 0 || at + 1 >= arguments.size())
        return {};
    const QString value = arguments.at(at + 1);
    arguments.remove(at, 2);
    return value;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    Options options;
    options.withModel = !arguments.removeOne(QStringLiteral("--no-model"));
    options.studioHome = takeValue(arguments, QStringLiteral("--studio-home"));
    if (arguments.isEmpty()) {
        std::fprintf(stderr, "usage: screenshots [--no-model] [--studio-home HOME] OUTPUT_FOLDER [SCENE...]\n");
        return 1;
    }
    // Never the user's data folder: the demo library's is in the studio home or a temporary folder.
    QTemporaryDir dataHome;
    const QString dataFolder = options.studioHome.isEmpty() ? dataHome.path() : options.studioHome + QStringLiteral("/.local/share");
    qputenv("XDG_DATA_HOME", dataFolder.toUtf8());
    if (!options.studioHome.isEmpty())
        qputenv("HOME", options.studioHome.toUtf8());
    QApplication application(argc, argv);
    // Each picture is a window made and closed again; the run ends when the last picture is taken.
    QApplication::setQuitOnLastWindowClosed(false);
    AppPaths::applyApplicationIdentity();
    if (!QDir().mkpath(arguments.first())) {
        std::fprintf(stderr, "screenshots: cannot create %s\n", qPrintable(arguments.first()));
        return 1;
    }
    // Absolute, as the program works from a folder of its own.
    options.output = QFileInfo(arguments.first()).absoluteFilePath();
    options.only = arguments.mid(1);
    QTimer::singleShot(0, [&] { startDetached(run(options)); });
    return QApplication::exec();
}
