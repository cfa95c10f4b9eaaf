#pragma once

#include "core/errors/error.h"

#include <QCoro/QCoroTask>

#include <exception>

namespace kavren::test {

namespace detail {
// QCoro keeps a task's own error beside its value, so the value cannot be an exception_ptr itself.
struct Outcome {
    std::exception_ptr error;
};

template <typename T>
QCoro::Task<Outcome> failureOf(QCoro::Task<T> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
        co_return Outcome{std::current_exception()};
    }
    co_return Outcome{};
}
} // namespace detail

// Drives the task to its end and yields the error it failed with, or null when it succeeded.
// QCoro::waitFor itself never returns from a task that throws.
template <typename T>
std::exception_ptr waitForFailure(QCoro::Task<T> task)
{
    auto watching = detail::failureOf(std::move(task));
    return QCoro::waitFor(std::move(watching)).error;
}

// The text form of the task's failure; empty when it succeeded.
template <typename T>
QString failureText(QCoro::Task<T> task)
{
    const std::exception_ptr error = waitForFailure(std::move(task));
    return error ? errorText(error) : QString();
}

} // namespace kavren::test
