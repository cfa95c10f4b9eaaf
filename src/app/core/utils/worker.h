#pragma once

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QException>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <type_traits>

namespace kavren {

// Runs fn on a worker thread of pool (the global pool when none is given) and resumes the caller
// on its own thread with fn's result. An error raised by fn reaches the caller as itself, not
// wrapped in Qt's QUnhandledException. fn must take and return plain values only.
//
// g++ 12 destroys a lambda twice when it is passed straight to a coroutine inside a co_await
// expression (its captures are freed twice). Make the task first, then await it:
//     auto work = runOnWorker([path] { ... });
//     auto result = co_await std::move(work);
template <typename Fn>
QCoro::Task<std::invoke_result_t<Fn>> runOnWorker(Fn fn, QThreadPool* pool = nullptr)
{
    auto future = pool ? QtConcurrent::run(pool, std::move(fn)) : QtConcurrent::run(std::move(fn));
    try {
        co_return co_await future;
    } catch (const QUnhandledException& wrapped) {
        if (wrapped.exception())
            std::rethrow_exception(wrapped.exception());
        throw;
    }
}

} // namespace kavren
