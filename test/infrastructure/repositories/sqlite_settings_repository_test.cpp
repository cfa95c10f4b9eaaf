#include "core/errors/app_failure.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/repositories/sqlite_settings_repository.h"
#include "support/log_capture.h"
#include "support/raised_by.h"
#include "support/temp_database.h"
#include "support/wait_for.h"

#include <SQLiteCpp/Database.h>

#include <gtest/gtest.h>

using namespace kavren;
using namespace kavren::test;

TEST(SqliteSettingsRepository, MissingKeyIsAbsentAndASecondWriteReplacesTheFirst)
{
    TempDatabase db;
    SqliteSettingsRepository settings(db.database());

    EXPECT_FALSE(test::waitFor(settings.getSetting("theme_mode")).has_value());
    test::waitFor(settings.setSetting("theme_mode", "light"));
    test::waitFor(settings.setSetting("theme_mode", "system"));
    test::waitFor(settings.setSetting("batch_size", "abc"));

    EXPECT_EQ(test::waitFor(settings.getSetting("theme_mode")), "system");
    EXPECT_EQ(test::waitFor(settings.getSetting("batch_size")), "abc");
    EXPECT_EQ(db.database().database().execAndGet("SELECT COUNT(*) FROM app_settings WHERE key = 'theme_mode'").getInt(),
              1);
}

TEST(SqliteSettingsRepository, FailuresNameTheKey)
{
    AppDatabase closed;
    SqliteSettingsRepository settings(closed);
    LogCapture logs;

    const auto read = raisedBy<SettingsFailure>(settings.getSetting("auto_watch"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->message(), "Failed to read setting \"auto_watch\"");
    EXPECT_EQ(errorText(read->cause()), "AppFailure(null): Database is not initialized. Call init() first. ");

    const auto write = raisedBy<SettingsFailure>(settings.setSetting("auto_watch", "true"));
    ASSERT_TRUE(write);
    EXPECT_EQ(write->message(), "Failed to save setting \"auto_watch\"");

    ASSERT_EQ(logs.records().size(), 2u);
    EXPECT_EQ(logs.records()[0].level, LogLevel::warning);
    EXPECT_EQ(logs.records()[0].message, "Failed to get setting: auto_watch");
    EXPECT_EQ(logs.records()[1].level, LogLevel::severe);
    EXPECT_EQ(logs.records()[1].message, "Failed to save setting: auto_watch");
    for (const auto& record : logs.records())
        EXPECT_EQ(record.tag, "SettingsRepo");
}
