#include "presentation/widgets/model_state_panel.h"

#include "application/health/health_controller.h"
#include "application/health/i_model_file_chooser.h"
#include "core/di/service_locator.h"
#include "core/utils/file_contents.h"
#include "domain/repositories/i_photo_repository.h"
#include "domain/services/i_desktop_launcher.h"
#include "domain/services/i_library_indexer.h"
#include "infrastructure/ai/model_installer.h"
#include "infrastructure/health/index_health_service.h"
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

class ModelStatePanelTest : public ::testing::Test {
protected:
    // A controller over the wired services that reports the given model, with a desktop and a chooser of
    // the test's own.
    std::unique_ptr<HealthController> controllerWith(ModelSource source)
    {
        ServiceLocator& registry = env.registry();
        return std::make_unique<HealthController>(
            registry.get<IndexHealthService>(), registry.get<ILibraryIndexer>(), registry.get<IPhotoRepository>(),
            std::move(source), ModelFiles{models.filePath(QStringLiteral("models")), &desktop, &chooser, &installer});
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
        auto* panel = new ModelStatePanel(env.context().health, &window);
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
    struct Case {
        QString file;
        QString message;
        bool copied;
    };
    const Case cases[] = {
        {QStringLiteral(KAVREN_TEST_FIXTURES "/models/clip_vit_b32_flat512.onnx"),
         QStringLiteral("Not installed: output needs float rows of 512 values"), false},
        {QStringLiteral(KAVREN_TEST_FIXTURES "/models/clip_vit_b32.onnx"),
         QStringLiteral("Model installed at %1. Restart Kavren to use it.").arg(QDir::toNativeSeparators(installed)), true},
    };
    for (const Case& c : cases) {
        chooser.answer = c.file;
        QTest::mouseClick(panel.installButton(), Qt::LeftButton);
        EXPECT_TRUE(waitUntil([&] { return controller->modelInstallMessage() && !controller->isInstallingModel(); }, 30s));
        EXPECT_TRUE(controller->modelInstallMessage()->startsWith(c.message)) << qPrintable(*controller->modelInstallMessage());
        EXPECT_EQ(QFileInfo::exists(installed), c.copied);
    }
    EXPECT_EQ(readFileContents(installed), readFileContents(KAVREN_TEST_FIXTURES "/models/clip_vit_b32.onnx"));
}

} // namespace
} // namespace kavren::test
