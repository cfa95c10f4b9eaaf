#pragma once

#include "infrastructure/database/app_database.h"
#include "support/temp_data_home.h"
#include "support/wait_for.h"

namespace kavren::test {

// An opened database in a fresh temporary data folder, for tests of the stores and the services on it.
class TempDatabase {
public:
    TempDatabase() { test::waitFor(database_.init()); }

    AppDatabase& database() { return database_; }
    QString dataHome() const { return home_.path(); }

private:
    TempDataHome home_; // first in, last out: the connection closes before its folder goes
    AppDatabase database_;
};

} // namespace kavren::test
