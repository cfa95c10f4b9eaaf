/*
 * Runs the settings store against a temporary database and against an AppDatabase that was never
 * opened. Every repository call returns a task, which waitFor or failureOf runs to its end before
 * the next one starts, so each read sees the writes above it.
 */
#include "infrastructure/database/app_database.h"
#include "infrastructure/repositories/sqlite_settings_repository.h"
#include "infrastructure/repositories/store_failure_cases.h"
#include "support/task_failure.h"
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
    // Counts rows too, because reading back "system" could also succeed if the second write had
    // added a row beside the first.
    EXPECT_EQ(db.database().database().execAndGet("SELECT COUNT(*) FROM app_settings WHERE key = 'theme_mode'").getInt(),
              1);
}

TEST(SqliteSettingsRepository, FailuresNameTheKey)
{
    // Without init() the failure comes from asking for the connection, so constructing the
    // repository must not need an open one.
    AppDatabase closed;
    SqliteSettingsRepository settings(closed);
    expectFailuresBeforeInit<SettingsFailure>("SettingsRepo", {
        {[&] { return failureOf(settings.getSetting("auto_watch")); }, LogLevel::warning,
         "Failed to get setting: auto_watch", "Failed to read setting \"auto_watch\""},
        {[&] { return failureOf(settings.setSetting("auto_watch", "true")); }, LogLevel::severe,
         "Failed to save setting: auto_watch", "Failed to save setting \"auto_watch\""},
    });
}
