#include "core/di/service_locator.h"
#include "startup/lifecycle_listener.h"
#include "core/utils/app_paths.h"
#include "infrastructure/indexer/indexer_harness.h"
#include "support/temp_data_home.h"

#include <QGuiApplication>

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
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationHidden); // the window was hidden
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(AppPaths::vectorIndexPath()); }, 5s));
    EXPECT_EQ(index->savesAt.size(), 1u);
}

} // namespace
} // namespace kavren::test
