#include "core/errors/user_message.h"

#include "core/errors/app_failure.h"
#include "core/errors/exceptions.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace kavren::test {
namespace {

// What the screens show of an error carries neither its kind nor an internal type name.
TEST(UserMessageTest, TheMessageWithoutKindTypeOrCause)
{
    const struct {
        std::exception_ptr error;
        QString expected;
    } cases[] = {
        {std::make_exception_ptr(GeneralException(QStringLiteral("Camera is busy"))), QStringLiteral("Camera is busy")},
        {std::make_exception_ptr(StateError(QStringLiteral("Camera is not initialized."))),
         QStringLiteral("Camera is not initialized.")},
        {std::make_exception_ptr(ArgumentError(QStringLiteral("no path"))), QStringLiteral("no path")},
        {std::make_exception_ptr(FileNotFoundException(QStringLiteral("/a/b.jpg"))), QStringLiteral("/a/b.jpg does not exist.")},
        {std::make_exception_ptr(DatabaseFailure(QStringLiteral("Failed to open database"),
                                                 std::make_exception_ptr(std::runtime_error("locked")))),
         QStringLiteral("Failed to open database")},
        {std::make_exception_ptr(std::runtime_error("no handler")), QStringLiteral("no handler")},
        {std::make_exception_ptr(std::runtime_error("")), QStringLiteral("An unexpected error occurred.")},
        {std::make_exception_ptr(42), QStringLiteral("An unexpected error occurred.")},
        {std::exception_ptr(), QStringLiteral("An unexpected error occurred.")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(userMessage(c.error), c.expected);

    // A stored text form loses its kind the same way; other texts stay.
    EXPECT_EQ(userMessage(QStringLiteral("Exception: Unsupported or corrupt image format: /a/b.jpg")),
              QStringLiteral("Unsupported or corrupt image format: /a/b.jpg"));
    EXPECT_EQ(userMessage(QStringLiteral("AppFailure(null): Failed to open database (cause: Exception: locked)")),
              QStringLiteral("Failed to open database"));
    EXPECT_EQ(userMessage(QStringLiteral("FileNotFoundException: /a/b.jpg does not exist.")),
              QStringLiteral("/a/b.jpg does not exist."));
    EXPECT_EQ(userMessage(QStringLiteral("Decoder gave up")), QStringLiteral("Decoder gave up"));
}

} // namespace
} // namespace kavren::test
