#include "infrastructure/database/app_database.h"
#include "infrastructure/database/sql_runner.h"
#include "infrastructure/repositories/case_insensitive_path_lookup.h"
#include "support/temp_database.h"

#include <QSet>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>

#include <gtest/gtest.h>

using namespace kavren;
using kavren::test::TempDatabase;

namespace {

// Small deterministic generator, so a failure names the same paths on every run.
class Lcg {
public:
    quint32 next(quint32 bound)
    {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<quint32>(state_ >> 33) % bound;
    }

private:
    quint64 state_ = 42;
};

// ASCII letters, bytes below 'A' and between 'Z' and 'a', and letters NOCASE does not fold. Few
// pieces, so that stored paths share long prefixes that differ only in case.
const QStringList kPieces = {"a", "A", "b", "B", "/", "_", "é", "É"};

void insertPaths(SQLite::Database& connection, QStringList& stored, const QStringList& paths)
{
    SQLite::Transaction transaction(connection);
    SQLite::Statement insert(connection, "INSERT OR IGNORE INTO photos (root_id, file_path, file_name, extension, "
                                         "status, created_at, updated_at) VALUES (1, ?, 'f', '.jpg', 'QUEUED', 1, 1)");
    for (const QString& path : paths) {
        insert.bind(1, path.toStdString());
        if (insert.exec() == 1)
            stored << path;
        insert.reset();
    }
    transaction.commit();
}

QString randomPath(Lcg& random)
{
    QString path;
    const quint32 length = 1 + random.next(8);
    for (quint32 i = 0; i < length; ++i)
        path += kPieces.at(static_cast<int>(random.next(kPieces.size())));
    return path;
}

class CaseInsensitivePathLookupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.database().database().exec(
            "INSERT INTO library_roots (path, enabled, created_at, updated_at) VALUES ('/', 1, 1, 1)");
    }

    std::optional<QString> find(const QString& path)
    {
        const auto row = CaseInsensitivePathLookup::findPhotoRow(db.database().sql(), path);
        return row ? std::optional(row->value("file_path").toString()) : std::nullopt;
    }

    // Stores this many random paths (fewer when some repeat) into stored.
    void insertRandomPaths(Lcg& random, int count)
    {
        QStringList paths;
        for (int i = 0; i < count; ++i)
            paths << randomPath(random);
        insertPaths(db.database().database(), stored, paths);
    }

    TempDatabase db;
    QStringList stored;
};

QString flipSomeAsciiCase(const QString& path, Lcg& random)
{
    QString out = path;
    for (QChar& c : out) {
        if (c.unicode() < 128 && c.isLetter() && random.next(2) == 0)
            c = c.isUpper() ? c.toLower() : c.toUpper();
    }
    return out;
}

} // namespace

TEST_F(CaseInsensitivePathLookupTest, WalksPastNeighboursThatDifferInCaseOrOtherBytes)
{
    struct Case {
        QStringList stored;
        QString query;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {{"ab", "aB"}, "ab", "ab"},                 // the exact row wins
        {{"a/", "aB"}, "Ab", "aB"},                 // upper case fits after the smaller byte '/'
        {{"Ab/", "ab"}, "AB", "ab"},                // a longer neighbour: lower an earlier letter
        {{"x_Y", "xY"}, "X_y", "x_Y"},              // '_' lies between upper and lower case
        {{"É"}, "é", std::nullopt},                 // NOCASE folds ASCII letters only
        {{"xyz"}, "xy", std::nullopt},              // stored path is longer
        {{"xy"}, "xyz", std::nullopt},              // stored path is shorter
        {{"long/Path", "long/path/more"}, "LONG/PATH", "long/Path"},
    };
    for (const Case& c : cases) {
        db.database().database().exec("DELETE FROM photos");
        insertPaths(db.database().database(), stored, c.stored);
        EXPECT_EQ(find(c.query), c.expected) << qPrintable(c.query);
    }
}

TEST_F(CaseInsensitivePathLookupTest, FindsExactlyWhatANocaseComparisonFinds)
{
    SQLite::Database& connection = db.database().database();
    Lcg random;
    insertRandomPaths(random, 3000);

    QStringList queries;
    for (int i = 0; i < 3000; ++i)
        queries << (i % 2 ? randomPath(random)
                          : flipSomeAsciiCase(stored.at(static_cast<int>(random.next(stored.size()))), random));

    SQLite::Statement nocase(connection, "SELECT file_path FROM photos WHERE file_path = ? COLLATE NOCASE");
    int matched = 0;
    for (const QString& query : queries) {
        QSet<QString> expected;
        nocase.bind(1, query.toStdString());
        while (nocase.executeStep())
            expected.insert(QString::fromStdString(nocase.getColumn(0).getString()));
        nocase.reset();

        const std::optional<QString> found = find(query);
        ASSERT_EQ(found.has_value(), !expected.isEmpty()) << qPrintable(query);
        if (!found)
            continue;
        ++matched;
        EXPECT_TRUE(expected.contains(*found)) << qPrintable(query) << " gave " << qPrintable(*found);
        if (expected.contains(query)) {
            EXPECT_EQ(found, query);
        }
    }
    EXPECT_GT(matched, 1500); // the case-flipped half, and some of the random one
}

TEST_F(CaseInsensitivePathLookupTest, FindsAPathUnderAPrefixExactlyWhenANocaseComparisonDoes)
{
    SQLite::Database& connection = db.database().database();
    Lcg random;
    insertRandomPaths(random, 1000);

    SQLite::Statement nocase(connection,
                             "SELECT count(*) FROM photos WHERE substr(file_path, 1, ?) = ? COLLATE NOCASE");
    int found = 0;
    for (int i = 0; i < 3000; ++i) {
        const QString prefix =
            i % 2 ? randomPath(random)
                  : flipSomeAsciiCase(stored.at(static_cast<int>(random.next(stored.size()))), random)
                        .left(1 + static_cast<int>(random.next(4)));
        nocase.bind(1, static_cast<int>(prefix.size()));
        nocase.bind(2, prefix.toStdString());
        ASSERT_TRUE(nocase.executeStep());
        const bool expected = nocase.getColumn(0).getInt() > 0;
        nocase.reset();
        EXPECT_EQ(CaseInsensitivePathLookup::anyPathUnder(db.database().sql(), prefix), expected)
            << qPrintable(prefix);
        found += expected ? 1 : 0;
    }
    EXPECT_GT(found, 1500);
}
