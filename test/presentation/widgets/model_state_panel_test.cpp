#include "presentation/widgets/model_state_panel.h"

#include "application/health/health_controller.h"
#include "application/health/i_model_file_chooser.h"
#include "application/model/model_download_controller.h"
#include "core/di/service_locator.h"
#include "core/utils/file_contents.h"
#include "domain/repositories/i_photo_repository.h"
#include "domain/services/i_desktop_launcher.h"
#include "domain/services/i_library_indexer.h"
#include "infrastructure/ai/model_downloader.h"
#include "infrastructure/ai/model_installer.h"
#include "infrastructure/health/index_health_service.h"
#include "presentation/widgets/model_download_box.h"
#include "support/loopback_http_server.h"
#include "support/screen_environment.h"
#include "support/wait_until.h"

#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace kavren::test {
namespace {

using namespace std::chrono_literals;

class OpeningDesktop : public IDesktopLauncher {
public:
    QStringList opened;

    QCoro::Task<> openFile(QString path) override
    {
        opened << path;
        co_return;
    }
    QCoro::Task<> revealFile(QString) override { co_return; }
    void copyToClipboard(QString) override {}
};

class AnsweringModelChooser : public IModelFileChooser {
public:
    std::optional<QString> answer;

    QCoro::Task<std::optional<QString>> chooseModelFile() override
    {
        std::optional<QString> chosen = answer;
        co_return chosen;
    }
};

class ScriptedActivator : public IModelActivator {
public:
    Activation next = Activation::restartNeeded;
    QStringList activated;
    int restarts = 0;

    QCoro::Task<Activation> activate(QString modelPath) override
    {
        activated << modelPath;
        co_return next;
    }
    void restart() override { ++restarts; }
};

class ModelStatePanelTest : public ::testing::Test {
protected:
    // A controller over the wired services that reports the given model, with a desktop and a chooser of
    // the test's own.
    std::unique_ptr<HealthController> controllerWith(ModelSource source)
    {
        ServiceLocator& registry = env.registry();
        return std::make_unique<HealthController>(
            registry.get<IndexHealthService>(), registry.get<ILibraryIndexer>(), registry.get<IPhotoRepository>(),
            std::move(source),
            ModelFiles{models.filePath(QStringLiteral("models")), &desktop, &chooser, &installer, &activator});
    }

    static void show(ModelStatePanel& panel)
    {
        panel.resize(900, 240);
        panel.show();
        QCoreApplication::processEvents();
    }

    ScreenEnvironment env;
    QTemporaryDir models;
    OpeningDesktop desktop;
    AnsweringModelChooser chooser;
    ModelInstaller installer;
    ScriptedActivator activator;
};

TEST_F(ModelStatePanelTest, TheTestModelSaysItsResultsMeanNothing)
{
    ModelStatePanel panel(env.context().health);
    show(panel);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.headline(), QStringLiteral("Test model — search results are not meaningful"));
    EXPECT_TRUE(panel.searchedPlaces().isEmpty());
    EXPECT_TRUE(panel.installButton()->isVisible());

    ModelSource real = env.context().health.modelSource();
    real.testModel = false;
    const auto controller = controllerWith(real);
    ModelStatePanel quiet(*controller);
    show(quiet);
    EXPECT_TRUE(waitUntil([&] { return !controller->isLoading(); }, 10s)); // it asks for the report
    EXPECT_FALSE(quiet.isVisible());
}

// The panel's own width places its buttons; a narrow window holding it keeps its width.
TEST_F(ModelStatePanelTest, ItsButtonsStackInANarrowWindowWithoutWideningIt)
{
    for (const int width : {420, 900}) {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* panel = new ModelStatePanel(env.context().health, nullptr, &window);
        layout->addWidget(panel);
        window.resize(width, 400);
        window.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(window.width(), width);
        const bool stacked = panel->installButton()->y() > panel->findChild<QPushButton*>()->y();
        EXPECT_EQ(stacked, panel->width() < ModelStatePanel::kButtonsSideBySideFrom) << width;
    }
}

// Without a model the panel lists where it looked, opens the models folder and installs a chosen file
// only when it passes the model check.
TEST_F(ModelStatePanelTest, WithoutAModelItOffersTheFolderAndInstallsOnlyAGoodModel)
{
    const std::vector<ModelPlace> places{
        {QStringLiteral("Your models folder"),
         QStringLiteral("/home/studio/.local/share/Orbisk/Kavren/Brennick/models/clip_vit_b32.onnx")},
        {QStringLiteral("Models folder for every user of this computer"),
         QStringLiteral("/usr/share/kavren/models/clip_vit_b32.onnx")}};
    const auto controller = controllerWith(ModelSource{std::nullopt, places, std::nullopt, false});
    ModelStatePanel panel(*controller);
    show(panel);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.headline(), QStringLiteral("No image model — indexing and search are off"));
    EXPECT_EQ(panel.searchedPlaces(),
              QStringLiteral("Your models folder: /home/studio/.local/share/Orbisk/Kavren/Brennick/models\n"
                             "Models folder for every user of this computer: /usr/share/kavren/models"));

    const QString folder = models.filePath(QStringLiteral("models"));
    QTest::mouseClick(panel.openFolderButton(), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return !desktop.opened.isEmpty(); }, 5s));
    EXPECT_EQ(desktop.opened, QStringList{folder});
    EXPECT_TRUE(QDir(folder).exists());

    const QString installed = QDir(folder).filePath(QStringLiteral("clip_vit_b32.onnx"));
    const QString good = QStringLiteral(KAVREN_TEST_FIXTURES "/models/clip_vit_b32.onnx");
    const QString shown = QDir::toNativeSeparators(installed);
    struct Case {
        QString file;
        IModelActivator::Activation activation;
        QString message;
        bool copied;
        bool restartOffered;
    };
    const Case cases[] = {
        {QStringLiteral(KAVREN_TEST_FIXTURES "/models/clip_vit_b32_flat512.onnx"), IModelActivator::Activation::loaded,
         QStringLiteral("Not installed: output needs float rows of 512 values"), false, false},
        {good, IModelActivator::Activation::loaded,
         QStringLiteral("Model installed at %1 and loaded; indexing starts.").arg(shown), true, false},
        {good, IModelActivator::Activation::restartNeeded,
         QStringLiteral("Model installed at %1. Restart Kavren to start indexing.").arg(shown), true, true},
    };
    for (const Case& c : cases) {
        chooser.answer = c.file;
        activator.next = c.activation;
        QTest::mouseClick(panel.installButton(), Qt::LeftButton);
        EXPECT_TRUE(waitUntil([&] { return controller->modelInstallMessage() && !controller->isInstallingModel(); }, 30s));
        EXPECT_TRUE(controller->modelInstallMessage()->startsWith(c.message)) << qPrintable(*controller->modelInstallMessage());
        EXPECT_EQ(QFileInfo::exists(installed), c.copied);
        EXPECT_EQ(controller->isRestartOffered(), c.restartOffered);
    }
    EXPECT_EQ(activator.activated, (QStringList{shown, shown}));
    EXPECT_EQ(readFileContents(installed), readFileContents(good));
    EXPECT_EQ(panel.headline(), QStringLiteral("Restart Kavren to start indexing"));
    ASSERT_TRUE(panel.restartButton()->isVisible());
    QTest::mouseClick(panel.restartButton(), Qt::LeftButton);
    EXPECT_EQ(activator.restarts, 1);
}

// The download from the panel: the button names the size; a failure says why; a downloaded model is
// loaded, or a restart is offered.
TEST_F(ModelStatePanelTest, DownloadsTheModelFromThePanel)
{
    const QByteArray model = readFileContents(KAVREN_TEST_FIXTURES "/models/clip_vit_b32.onnx");
    LoopbackHttpServer server(model);
    ModelManifestEntry entry;
    entry.title = QStringLiteral("CLIP ViT-B/32 image encoder");
    entry.fileName = QStringLiteral("clip_vit_b32.onnx");
    entry.urls = QStringList{server.url().toString()};
    entry.size = model.size();
    ModelDownloader::Options options;
    options.systemProxy = false;
    ModelDownloader downloader(options);
    const QString folder = models.filePath(QStringLiteral("models"));
    ModelDownloadController download(entry, folder, {downloader, activator, env.context().settings});
    const auto controller = controllerWith(ModelSource{std::nullopt, {ModelPlace{QStringLiteral("Your models folder"), QStringLiteral("/somewhere")}}, std::nullopt, false});
    ModelStatePanel panel(*controller, &download);
    show(panel);
    ModelDownloadBox& box = *panel.downloadBox();
    EXPECT_TRUE(box.downloadButton()->text().startsWith(QStringLiteral("Download Image Model ("))) << qPrintable(box.downloadButton()->text());

    server.setStatus(404);
    QTest::mouseClick(box.downloadButton(), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return download.state() == ModelDownloadController::State::failed; }, 10s));
    EXPECT_TRUE(box.failureText().contains(QStringLiteral("HTTP 404"))) << qPrintable(box.failureText());
    EXPECT_EQ(panel.headline(), QStringLiteral("No image model — indexing and search are off"));

    server.setStatus(0);
    for (const auto activation : {IModelActivator::Activation::restartNeeded, IModelActivator::Activation::loaded}) {
        activator.next = activation;
        QFile::remove(QDir(folder).filePath(entry.fileName));
        download.cancel(); // back to the start from the end state
        QTest::mouseClick(box.downloadButton(), Qt::LeftButton);
        EXPECT_TRUE(waitUntil([&] { return !download.isBusy() && download.state() != ModelDownloadController::State::idle; },
                              30s));
        if (activation == IModelActivator::Activation::restartNeeded) {
            EXPECT_EQ(panel.headline(), QStringLiteral("Restart Kavren to start indexing"));
            ASSERT_TRUE(box.restartButton()->isVisible());
            QTest::mouseClick(box.restartButton(), Qt::LeftButton);
            EXPECT_EQ(activator.restarts, 1);
        } else {
            EXPECT_EQ(panel.headline(), QStringLiteral("Image model ready"));
            EXPECT_TRUE(box.statusText().contains(QStringLiteral("loaded"))) << qPrintable(box.statusText());
        }
    }
    EXPECT_EQ(readFileContents(QDir(folder).filePath(entry.fileName)), model);
}

} // namespace
} // namespace kavren::test
