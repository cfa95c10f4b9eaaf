#pragma once

#include <coroutine>
#include <deque>

namespace kavren {

// Lets coroutines on the event loop take turns: one holds the lock, the others wait in the order
// they arrived. A waiter is resumed from the event loop, never from inside the releasing
// coroutine. The lock must outlive every coroutine that waits for it.
class AsyncFifoLock {
public:
    // Holds the lock until destroyed.
    class Guard {
    public:
        explicit Guard(AsyncFifoLock* lock) : lock_(lock) {}
        Guard(Guard&& other) noexcept : lock_(other.lock_) { other.lock_ = nullptr; }
        Guard& operator=(Guard&&) = delete;
        ~Guard()
        {
            if (lock_)
                lock_->release();
        }

    private:
        AsyncFifoLock* lock_;
    };

    class Awaiter {
    public:
        explicit Awaiter(AsyncFifoLock* lock) : lock_(lock) {}
        bool await_ready() const noexcept { return lock_->tryTake(); }
        void await_suspend(std::coroutine_handle<> waiter) { lock_->waiting_.push_back(waiter); }
        Guard await_resume() const noexcept { return Guard(lock_); }

    private:
        AsyncFifoLock* lock_;
    };

    // co_await lock() yields a Guard once it is this caller's turn.
    Awaiter lock() { return Awaiter(this); }

private:
    bool tryTake();
    // Hands the lock to the first waiter, or frees it.
    void release();

    bool locked_ = false;
    std::deque<std::coroutine_handle<>> waiting_;
};

} // namespace kavren
