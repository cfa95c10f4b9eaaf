#include "infrastructure/database/sql_runner.h"
#include "infrastructure/database/sql_savepoint.h"

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace kavren;

namespace {

class SqlSavepointTest : public ::testing::Test {
protected:
    SqlSavepointTest() { connection.exec("CREATE TABLE t (name TEXT)"); }

    int rows() { return connection.execAndGet("SELECT COUNT(*) FROM t").getInt(); }
    void insert() { sql.execute("INSERT INTO t (name) VALUES ('x')"); }

    SQLite::Database connection{":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE};
    SqlRunner sql{connection};
};

} // namespace

TEST_F(SqlSavepointTest, ReleaseCommitsAndLeavingUnreleasedRollsBack)
{
    {
        SqlSavepoint kept(sql, "kept");
        insert();
        kept.release();
    }
    try {
        SqlSavepoint dropped(sql, "dropped");
        insert();
        throw std::runtime_error("fails half-way");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(rows(), 1);
    EXPECT_TRUE(connection.getHandle() && sqlite3_get_autocommit(connection.getHandle())); // nothing left open
}

TEST_F(SqlSavepointTest, NestsInsideAnOuterBatch)
{
    {
        SqlSavepoint batch(sql, "batch");
        for (int i = 0; i < 3; ++i) {
            SqlSavepoint one(sql, "one");
            insert();
            if (i != 1)
                one.release();
        }
        EXPECT_EQ(rows(), 2);
        // The outer one is not released: everything inside goes with it.
    }
    EXPECT_EQ(rows(), 0);
}
