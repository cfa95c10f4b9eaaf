#pragma once

#include "core/errors/error.h"
#include "support/wait_for.h"

#include <exception>

namespace kavren::test {

// Runs the task to its end and yields the error it failed with, or null when it succeeded.
template <typename T>
std::exception_ptr failureOf(QCoro::Task<T> task)
{
    try {
        kavren::test::waitFor(std::move(task));
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// The text form of the task's failure; empty when it succeeded.
template <typename T>
QString failureText(QCoro::Task<T> task)
{
    const std::exception_ptr error = failureOf(std::move(task));
    return error ? errorText(error) : QString();
}

} // namespace kavren::test
