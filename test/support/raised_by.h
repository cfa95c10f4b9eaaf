#pragma once

#include "support/task_failure.h"

#include <gtest/gtest.h>

#include <optional>

namespace kavren::test {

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
