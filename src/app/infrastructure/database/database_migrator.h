#pragma once

namespace SQLite {
class Database;
}

namespace kavren {

// Creates the schema of a new database file; called only by AppDatabase's open sequence.
class DatabaseMigrator {
public:
    static void onCreate(SQLite::Database& connection, int version);
    static void onUpgrade(SQLite::Database& connection, int oldVersion, int newVersion);
};

} // namespace kavren
