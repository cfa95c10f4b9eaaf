#include "core/errors/exceptions.h"
#include "core/utils/detached_task.h"
#include "support/log_capture.h"
#include "support/wait_until.h"

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

using namespace kavren;
using namespace std::chrono_literals;

TEST(DetachedTask, RunsToItsEndAndLogsAnEscapingError)
{
    test::LogCapture log;
    bool finished = false;
    startDetached([](bool& done) -> QCoro::Task<> {
        co_await QCoro::sleepFor(20ms);
        done = true;
    }(finished));
    startDetached([]() -> QCoro::Task<> {
        co_await QCoro::sleepFor(10ms);
        throw StateError("lost");
    }());
    EXPECT_FALSE(finished);
    ASSERT_TRUE(test::waitUntil([&] { return finished && log.contains("Platform Uncaught Error: Bad state: lost"); }, 2000ms));
}
