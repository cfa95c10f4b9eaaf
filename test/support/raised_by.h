#pragma once

#include "core/errors/error.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include <exception>
#include <optional>

namespace kavren::test {

// What the task raised, or null. QCoro::waitFor itself never returns when the task raises.
template <typename T>
std::exception_ptr failureOf(QCoro::Task<T> task)
{
    // Wrapped: a task cannot hold an exception_ptr as its value.
    struct Outcome {
        std::exception_ptr error;
    };
    auto guarded = [](QCoro::Task<T> inner) -> QCoro::Task<Outcome> {
        try {
            co_await std::move(inner);
            co_return Outcome{};
        } catch (...) {
            co_return Outcome{std::current_exception()};
        }
    };
    return QCoro::waitFor(guarded(std::move(task))).error;
}

// The error of kind E the task raised; the test fails when it raised nothing or something else.
template <typename E, typename T>
std::optional<E> raisedBy(QCoro::Task<T> task)
{
    const std::exception_ptr error = failureOf(std::move(task));
    if (!error) {
        ADD_FAILURE() << "nothing was raised";
        return std::nullopt;
    }
    try {
        std::rethrow_exception(error);
    } catch (const E& expected) {
        return expected;
    } catch (...) {
        ADD_FAILURE() << "raised something else: " << errorText(error).toStdString();
    }
    return std::nullopt;
}

} // namespace kavren::test
