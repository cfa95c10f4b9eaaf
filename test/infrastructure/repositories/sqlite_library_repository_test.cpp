#include "core/errors/app_failure.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/repositories/sqlite_library_repository.h"
#include "infrastructure/repositories/sqlite_photo_repository.h"
#include "infrastructure/repositories/store_failure_cases.h"
#include "support/log_capture.h"
#include "support/raised_by.h"
#include "support/temp_database.h"
#include "support/wait_for.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>

#include <gtest/gtest.h>


using namespace kavren;
using namespace kavren::test;

namespace {

std::vector<QString> pathsOf(const std::vector<LibraryRoot>& roots)
{
    std::vector<QString> paths;
    for (const LibraryRoot& root : roots)
        paths.push_back(root.path);
    return paths;
}

int count(SQLite::Database& connection, const char* table, qint64 rootId = -1)
{
    std::string sql = std::string("SELECT COUNT(*) FROM ") + table;
    if (rootId >= 0)
        sql += " WHERE root_id = " + std::to_string(rootId);
    return connection.execAndGet(sql).getInt();
}

} // namespace

TEST(SqliteLibraryRepository, AddsListsFindsAndUpdatesRoots)
{
    TempDatabase db;
    SqliteLibraryRepository roots(db.database());

    const LibraryRoot first = test::waitFor(roots.addLibraryRoot("/archive/2019"));
    ASSERT_TRUE(first.id.has_value());
    EXPECT_TRUE(first.enabled);
    EXPECT_EQ(first.path, "/archive/2019");
    test::waitFor(roots.addLibraryRoot("/archive/2020"));
    test::waitFor(roots.addLibraryRoot("/ARCHIVE/2019")); // paths compare case-sensitively
    EXPECT_EQ(pathsOf(test::waitFor(roots.getLibraryRoots())),
              (std::vector<QString>{"/ARCHIVE/2019", "/archive/2020", "/archive/2019"}));

    const auto found = test::waitFor(roots.getLibraryRootByPath("/archive/2019"));
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->id, first.id);
    EXPECT_EQ(found->createdAt, first.createdAt);
    EXPECT_FALSE(test::waitFor(roots.getLibraryRootByPath("/Archive/2019")).has_value());

    test::waitFor(roots.updateLibraryRoot(first.copyWith(false, QDateTime::fromMSecsSinceEpoch(0))));
    const LibraryRoot updated = *test::waitFor(roots.getLibraryRootByPath("/archive/2019"));
    EXPECT_FALSE(updated.enabled);
    EXPECT_GE(updated.updatedAt, first.createdAt); // the store's own clock, not the record's time
    EXPECT_EQ(db.database().database().execAndGet("SELECT enabled FROM library_roots WHERE path = '/archive/2019'")
                  .getInt(),
              0);
}

TEST(SqliteLibraryRepository, AddingAStoredPathFailsAndKeepsTheFirstRow)
{
    TempDatabase db;
    SqliteLibraryRepository roots(db.database());
    const LibraryRoot first = test::waitFor(roots.addLibraryRoot("/archive"));
    LogCapture logs;

    const auto failure = raisedBy<DatabaseFailure>(roots.addLibraryRoot("/archive"));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message(), "Failed to add library root \"/archive\"");
    EXPECT_TRUE(errorText(failure->cause()).contains("UNIQUE constraint failed"));
    EXPECT_EQ(logs.messages(LogLevel::warning), QStringList{"Failed to insert library root: /archive"});

    const auto all = test::waitFor(roots.getLibraryRoots());
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all.front().id, first.id);
}

TEST(SqliteLibraryRepository, RemovingARootRemovesItsThousandPhotosAndTheirFaces)
{
    TempDatabase db;
    SqliteLibraryRepository roots(db.database());
    SqlitePhotoRepository photos(db.database());
    const qint64 doomed = *test::waitFor(roots.addLibraryRoot("/doomed")).id;
    const qint64 kept = *test::waitFor(roots.addLibraryRoot("/kept")).id;
    SQLite::Database& connection = db.database().database();
    {
        SQLite::Transaction transaction(connection);
        for (int i = 0; i < 1000; ++i) {
            Photo photo;
            photo.rootId = doomed;
            photo.filePath = QStringLiteral("/doomed/%1.jpg").arg(i);
            photo.fileName = QStringLiteral("%1.jpg").arg(i);
            photo.extension = ".jpg";
            test::waitFor(photos.upsertDiscoveredPhoto(photo));
        }
        Photo other;
        other.rootId = kept;
        other.filePath = "/kept/x.jpg";
        test::waitFor(photos.upsertDiscoveredPhoto(other));
        connection.exec("INSERT INTO photo_faces (photo_id, face_index, created_at) VALUES (1, 0, 1), (2, 0, 1)");
        transaction.commit();
    }
    ASSERT_EQ(count(connection, "photos", doomed), 1000);

    test::waitFor(roots.removeLibraryRoot(doomed));
    EXPECT_EQ(count(connection, "photos", doomed), 0);
    EXPECT_EQ(count(connection, "photos", kept), 1);
    EXPECT_EQ(count(connection, "photo_faces"), 0);
}

TEST(SqliteLibraryRepository, EveryOperationBeforeInitFailsWithTheNotInitialisedCause)
{
    AppDatabase closed;
    SqliteLibraryRepository roots(closed);
    LibraryRoot root;
    root.id = 4;
    expectFailuresBeforeInit<DatabaseFailure>("LibraryRepo", {
        {[&] { return failureOf(roots.getLibraryRoots()); }, LogLevel::severe, "Failed to query library roots",
         "Failed to query library roots"},
        {[&] { return failureOf(roots.addLibraryRoot("/a")); }, LogLevel::warning, "Failed to insert library root: /a",
         "Failed to add library root \"/a\""},
        {[&] { return failureOf(roots.getLibraryRootByPath("/a")); }, LogLevel::warning,
         "Failed to find library root by path: /a", "Failed to check library root path"},
        {[&] { return failureOf(roots.updateLibraryRoot(root)); }, LogLevel::severe,
         "Failed to update library root id=4", "Failed to update library root"},
        {[&] { return failureOf(roots.removeLibraryRoot(4)); }, LogLevel::severe,
         "Failed to delete library root id=4", "Failed to delete library root"},
    });
}
