#include "infrastructure/vector/async_fifo_lock.h"

#include <QTimer>

namespace kavren {

bool AsyncFifoLock::tryTake()
{
    if (locked_)
        return false;
    locked_ = true;
    return true;
}

void AsyncFifoLock::release()
{
    if (waiting_.empty()) {
        locked_ = false;
        return;
    }
    // The lock passes straight to the next waiter, so a newcomer cannot overtake it. Resuming
    // it later from the event loop keeps a long queue from nesting one resumption in another.
    const std::coroutine_handle<> next = waiting_.front();
    waiting_.pop_front();
    QTimer::singleShot(0, [next] { next.resume(); });
}

} // namespace kavren
