#include "watch_load_scenario.h"

#include "support/temp_data_home.h"
#include "support/wait_for.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kavren;
using namespace std::chrono_literals;

TEST(WatchLoad, PhotosCopiedThenRenamedAndDeletedWhileIndexingEndExactlyRight)
{
    test::TempDataHome home;
    QTemporaryDir folder;
    test::WatchLoadScenario scenario(200, QStringLiteral(KAVREN_TEST_FIXTURES "/models/clip_vit_b32.onnx"));

    const test::WatchLoadOutcome outcome = test::waitFor(scenario.run(folder.path(), 240s));

    EXPECT_TRUE(outcome.problems.isEmpty()) << outcome.problems.join('\n').toStdString();
}
