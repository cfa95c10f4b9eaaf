#pragma once

#include "core/errors/app_failure.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace kavren::test {

// One store operation called before the database was opened, and what it must log and raise.
struct StoreFailureCase {
    std::function<std::exception_ptr()> call;
    LogLevel level;
    QString log;
    QString failure;
};

// Each call logs exactly its line (with the error) under the tag and raises Failure with its message,
// caused by the connection getter's constant failure.
template <typename Failure>
void expectFailuresBeforeInit(const QString& tag, const std::vector<StoreFailureCase>& cases)
{
    for (const StoreFailureCase& c : cases) {
        SCOPED_TRACE(c.failure.toStdString());
        LogCapture logs;
        const std::exception_ptr error = c.call();
        try {
            std::rethrow_exception(error);
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.message(), c.failure);
            EXPECT_EQ(errorText(failure.cause()), "AppFailure(null): Database is not initialized. Call init() first. ");
        } catch (...) {
            ADD_FAILURE() << "raised " << errorText(error).toStdString();
        }
        ASSERT_EQ(logs.records().size(), 1u);
        EXPECT_EQ(logs.records().front().level, c.level);
        EXPECT_EQ(logs.records().front().message, c.log);
        EXPECT_EQ(logs.records().front().tag, tag);
        EXPECT_TRUE(logs.records().front().error.has_value());
    }
}

} // namespace kavren::test
