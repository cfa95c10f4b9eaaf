#include "infrastructure/indexer/run_control.h"

#include <QCoro/QCoroTimer>

namespace kavren {

using namespace std::chrono_literals;

QCoro::Task<> RunControl::whilePaused() const
{
    while (paused && !cancelled)
        co_await QCoro::sleepFor(pausePoll);
}

QCoro::Task<> yieldToEventLoop() { co_await QCoro::sleepFor(0ms); }

} // namespace kavren
