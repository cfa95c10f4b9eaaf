#include "infrastructure/database/sql_runner.h"

#include <SQLiteCpp/Database.h>

#include <gtest/gtest.h>

using namespace kavren;

namespace {

class SqlRunnerTest : public ::testing::Test {
protected:
    SqlRunnerTest() { connection.exec("CREATE TABLE t (id INTEGER PRIMARY KEY, v, name TEXT UNIQUE)"); }

    SQLite::Database connection{":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE};
    SqlRunner sql{connection};
};

} // namespace

TEST_F(SqlRunnerTest, ValuesRoundTripWithTheirKinds)
{
    const QVariantList values = {QVariant::fromValue<qint64>(1'700'000'000'000), 2.5, QStringLiteral("Île/ü.jpg"),
                                 QByteArray("\x00\x01", 2), QVariant(), true};
    for (const QVariant& value : values) {
        sql.execute("DELETE FROM t");
        sql.execute("INSERT INTO t (v) VALUES (?)", {value});
        const auto rows = sql.select("SELECT v FROM t");
        ASSERT_EQ(rows.size(), 1u);
        const QVariant back = rows.front().value("v");
        if (value.isNull()) {
            EXPECT_TRUE(back.isNull());
        } else if (value.typeId() == QMetaType::Bool) {
            EXPECT_EQ(back, QVariant::fromValue<qint64>(1));
        } else {
            EXPECT_EQ(back, value) << qPrintable(value.toString());
        }
    }
}

TEST_F(SqlRunnerTest, ReusedStatementsStartCleanAfterAnError)
{
    EXPECT_EQ(sql.execute("INSERT INTO t (name) VALUES (?)", {"a"}), 1);
    const qint64 first = sql.lastInsertId();
    EXPECT_THROW(sql.execute("INSERT INTO t (name) VALUES (?)", {"a"}), SQLite::Exception);
    EXPECT_EQ(sql.execute("INSERT INTO t (name) VALUES (?)", {"b"}), 1);
    EXPECT_GT(sql.lastInsertId(), first);

    // A half-read result must not keep the statement busy for its next use.
    EXPECT_EQ(sql.select("SELECT name FROM t WHERE name >= ? ORDER BY name LIMIT 1", {"a"}).front().value("name"), "a");
    EXPECT_EQ(sql.select("SELECT name FROM t WHERE name >= ? ORDER BY name LIMIT 1", {"b"}).front().value("name"), "b");
    EXPECT_EQ(sql.execute("UPDATE t SET v = ? WHERE name IN (?, ?)", {7, "a", "b"}), 2);
}
