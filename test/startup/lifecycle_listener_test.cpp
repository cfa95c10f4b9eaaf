#include "core/di/service_locator.h"
#include "startup/lifecycle_listener.h"
#include "core/utils/app_paths.h"
#include "infrastructure/indexer/indexer_harness.h"
#include "support/log_capture.h"
#include "support/temp_data_home.h"

#include <QGuiApplication>
#include <QTimer>

#include <gtest/gtest.h>

namespace kavren::test {
namespace {

TEST(LifecycleListener, SavesTheVectorIndexOnlyWhenOneIsRegisteredAndInitialised)
{
    TempDataHome dataHome;
    ServiceLocator registry;
    LifecycleListener listener(registry);
    listener.saveVectorIndex(); // nothing registered: nothing to do

    auto index = std::make_shared<RecordingVectorIndex>();
    registry.registerSingleton<IVectorIndexService>(index);
    listener.saveVectorIndex();
    EXPECT_TRUE(index->savesAt.empty());

    test::waitFor(index->initialize(AppPaths::vectorIndexPath()));
    LogCapture log;
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationHidden); // the window was hidden
    // The save's last step is its log line; the index must outlive the save.
    ASSERT_TRUE(waitUntil([&] { return log.contains("Saved 0 vectors to " + AppPaths::vectorIndexPath() + " (0.3 MB)"); }, 5s));
    EXPECT_TRUE(QFileInfo::exists(AppPaths::vectorIndexPath()));
    EXPECT_EQ(index->savesAt.size(), 1u);
}

// Runs the application's event loop until it quits, as the program does at its end.
void runUntilQuit()
{
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    qApp->exec();
}

TEST(LifecycleListener, QuittingSavesUnsavedChangesToTheEndAndWritesNothingElse)
{
    TempDataHome dataHome;
    ServiceLocator registry;
    auto index = std::make_shared<RecordingVectorIndex>();
    registry.registerSingleton<IVectorIndexService>(index);
    test::waitFor(index->initialize(AppPaths::vectorIndexPath()));
    LifecycleListener listener(registry);

    runUntilQuit();
    EXPECT_TRUE(index->savesAt.empty()) << "nothing to save";

    test::waitFor(index->add(7, std::vector<double>(512, 0.5)));
    runUntilQuit();
    ASSERT_EQ(index->savesAt.size(), 1u);
    EXPECT_FALSE(index->hasUnsavedChanges());
    LocalVectorIndexService saved;
    test::waitFor(saved.initialize(AppPaths::vectorIndexPath()));
    EXPECT_EQ(saved.indexedPhotoIds(), std::vector<qint64>{7});

    test::waitFor(index->add(8, std::vector<double>(512, 0.25)));
    index->saveFails = true;
    LogCapture log;
    runUntilQuit();
    EXPECT_EQ(index->savesAt.size(), 2u);
    EXPECT_TRUE(log.contains("Failed to save the vector index before quitting"));
}

} // namespace
} // namespace kavren::test
