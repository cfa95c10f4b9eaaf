#include "infrastructure/database/sql_savepoint.h"

#include "infrastructure/database/sql_runner.h"

namespace kavren {

SqlSavepoint::SqlSavepoint(SqlRunner& sql, const std::string& name)
    : sql_(sql), release_("RELEASE " + name), rollback_("ROLLBACK TO " + name)
{
    sql_.execute(("SAVEPOINT " + name).c_str());
}

SqlSavepoint::~SqlSavepoint()
{
    if (!open_)
        return;
    try {
        // Undo, then close: ROLLBACK TO alone would leave the savepoint (and a transaction) open.
        sql_.execute(rollback_.c_str());
        sql_.execute(release_.c_str());
    } catch (...) {
        // Nothing sensible is left to do while unwinding; SQLite ends the transaction with the error.
    }
}

void SqlSavepoint::release()
{
    sql_.execute(release_.c_str());
    open_ = false;
}

} // namespace kavren
