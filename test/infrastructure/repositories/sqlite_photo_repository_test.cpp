#include "core/errors/app_failure.h"
#include "core/utils/time_conversion.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/database/sql_runner.h"
#include "infrastructure/repositories/sqlite_library_repository.h"
#include "infrastructure/repositories/sqlite_photo_repository.h"
#include "infrastructure/repositories/store_failure_cases.h"
#include "support/log_capture.h"
#include "support/raised_by.h"
#include "support/temp_database.h"
#include "support/wait_for.h"

#include <QFileInfo>

#include <SQLiteCpp/Database.h>

#include <gtest/gtest.h>


using namespace kavren;
using namespace kavren::test;

namespace {

const QDateTime kModified = QDateTime::fromMSecsSinceEpoch(1'700'000'000'250);
const QDateTime kCreated = QDateTime::fromMSecsSinceEpoch(1'700'000'100'000);

class SqlitePhotoRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override { rootId = *test::waitFor(libraries.addLibraryRoot(folder)).id; }

    Photo discovered(const QString& path, qint64 size = 1000, const QDateTime& modified = kModified) const
    {
        Photo photo;
        photo.rootId = rootId;
        photo.filePath = path;
        photo.fileName = QFileInfo(path).fileName();
        photo.extension = QLatin1Char('.') + QFileInfo(path).suffix();
        photo.fileSize = size;
        photo.modifiedAt = modified;
        photo.createdAt = kCreated;
        photo.updatedAt = kCreated;
        return photo;
    }

    qint64 add(const QString& name, PhotoStatus status = PhotoStatus::queued)
    {
        const qint64 id = *test::waitFor(photos.upsertDiscoveredPhoto(discovered(folder + "/" + name))).id;
        if (status != PhotoStatus::queued)
            test::waitFor(photos.updatePhotoStatus(id, status));
        return id;
    }

    Photo stored(qint64 id) { return *test::waitFor(photos.getPhotoById(id)); }

    // Pins updated_at to a value no write of the store can produce, to see whether a row was written.
    void pinUpdatedAt(qint64 id, qint64 millis)
    {
        SQLite::Statement pin(db.database().database(), "UPDATE photos SET updated_at = ? WHERE id = ?");
        pin.bind(1, static_cast<int64_t>(millis));
        pin.bind(2, static_cast<int64_t>(id));
        pin.exec();
    }

    static std::vector<qint64> idsOf(const std::vector<Photo>& list)
    {
        std::vector<qint64> ids;
        for (const Photo& photo : list)
            ids.push_back(*photo.id);
        return ids;
    }

    TempDatabase db;
    SqlitePhotoRepository photos{db.database()};
    SqliteLibraryRepository libraries{db.database()};
    QString folder = db.dataHome() + "/library";
    qint64 rootId = 0;
};

} // namespace

TEST_F(SqlitePhotoRepositoryTest, NewFileIsQueuedUnderItsNormalisedPathWithALowerCaseExtension)
{
    Photo photo = discovered(folder + "/shoot/./raw/..//IMG.JPG");
    ASSERT_EQ(photo.extension, ".JPG");
    const Photo inserted = test::waitFor(photos.upsertDiscoveredPhoto(photo));

    ASSERT_TRUE(inserted.id.has_value());
    EXPECT_EQ(inserted.filePath, folder + "/shoot/IMG.JPG");
    EXPECT_EQ(inserted.fileName, "IMG.JPG");
    EXPECT_EQ(inserted.extension, ".jpg");
    EXPECT_EQ(inserted.status, PhotoStatus::queued);
    EXPECT_EQ(inserted.fileSize, 1000);
    EXPECT_EQ(inserted.modifiedAt, kModified);
    EXPECT_EQ(inserted.createdAt, kCreated);
    EXPECT_EQ(inserted.updatedAt, kCreated);
    EXPECT_EQ(stored(*inserted.id).toMap(), inserted.toMap());
}

TEST_F(SqlitePhotoRepositoryTest, PathLookupIgnoresAsciiLetterCaseAndNothingElse)
{
    const qint64 id = add("Shoot/IMG_0001.jpg");
    const std::pair<QString, bool> cases[] = {
        {folder + "/Shoot/IMG_0001.jpg", true},
        {folder + "/SHOOT/img_0001.JPG", true},
        {folder + "/shoot/./x/../Img_0001.Jpg", true},
        {folder + "/Shoot/IMG-0001.jpg", false},
        {folder + "/Shoot/IMG_0001.jpgx", false},
        {folder + "/Shoot/IMG_0001.jp", false},
    };
    for (const auto& [path, found] : cases) {
        const auto photo = test::waitFor(photos.getPhotoByPath(path));
        EXPECT_EQ(photo.has_value(), found) << qPrintable(path);
        if (photo) {
            EXPECT_EQ(photo->id, id);
        }
    }

    // A path stored as given (not normalised) is still found when asked for exactly as given.
    test::waitFor(photos.updatePhotoPath(id, "/odd/../odd/A.jpg", "A.jpg", ".jpg"));
    EXPECT_FALSE(test::waitFor(photos.getPhotoByPath("/odd/A.jpg")).has_value());
    EXPECT_EQ(test::waitFor(photos.getPhotoByPath("/odd/../odd/a.JPG"))->id, id);
}

TEST_F(SqlitePhotoRepositoryTest, RediscoveryKeepsOnlyUnchangedIndexedRowsAndRequeuesTheRest)
{
    struct Case {
        const char* name;
        PhotoStatus status;
        qint64 sizeChange;
        qint64 modifiedChangeMs;
        bool kept;
    };
    const Case cases[] = {
        {"indexed, 1 s later", PhotoStatus::indexed, 0, 1000, true},
        {"indexed, 1.999 s earlier", PhotoStatus::indexed, 0, -1999, true},
        {"indexed, one byte more", PhotoStatus::indexed, 1, 0, false},
        {"indexed, 2 s later", PhotoStatus::indexed, 0, 2000, false},
        {"deleted, unchanged", PhotoStatus::deleted, 0, 0, false},
        {"failed, unchanged", PhotoStatus::failed, 0, 0, false},
        {"unavailable, unchanged", PhotoStatus::temporarilyUnavailable, 0, 0, false},
        {"processing, unchanged", PhotoStatus::processing, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder + "/" + c.name + ".jpg";
        const qint64 id = *test::waitFor(photos.upsertDiscoveredPhoto(discovered(path))).id;
        test::waitFor(photos.updatePhotoMetadataAndThumbnail(id, 640, 480, "abc123", "/thumbs/abc123.jpg",
                                                              QStringLiteral("emb_abc123")));
        if (c.status != PhotoStatus::indexed)
            test::waitFor(photos.updatePhotoStatus(id, c.status, QStringLiteral("went wrong")));
        pinUpdatedAt(id, 5);
        const Photo before = stored(id);

        const Photo again = discovered(path, 1000 + c.sizeChange, kModified.addMSecs(c.modifiedChangeMs));
        const Photo result = test::waitFor(photos.upsertDiscoveredPhoto(again));
        const Photo after = stored(id);

        if (c.kept) {
            EXPECT_EQ(result.toMap(), before.toMap());
            EXPECT_EQ(after.toMap(), before.toMap());
            continue;
        }
        EXPECT_EQ(after.status, PhotoStatus::queued);
        EXPECT_FALSE(after.errorMessage.has_value());
        EXPECT_EQ(after.fileSize, again.fileSize);
        EXPECT_EQ(after.modifiedAt, again.modifiedAt);
        EXPECT_NE(toEpochMillis(after.updatedAt), 5);
        for (const char* column : {"root_id", "file_path", "file_name", "extension", "width", "height", "file_hash",
                                   "thumbnail_path", "embedding_key", "indexed_at", "created_at"})
            EXPECT_EQ(after.toMap().value(column), before.toMap().value(column)) << column;

        Photo expected;
        expected.id = id;
        expected.rootId = before.rootId;
        expected.filePath = before.filePath;
        expected.fileName = before.fileName;
        expected.extension = before.extension;
        expected.fileSize = again.fileSize;
        expected.modifiedAt = again.modifiedAt;
        expected.status = PhotoStatus::queued;
        expected.createdAt = before.createdAt;
        expected.updatedAt = after.updatedAt;
        EXPECT_EQ(result.toMap(), expected.toMap());
    }
}

TEST_F(SqlitePhotoRepositoryTest, StatusAndMetadataUpdates)
{
    const qint64 id = add("a.jpg");

    test::waitFor(photos.updatePhotoStatus(id, PhotoStatus::failed, QStringLiteral("decode error")));
    EXPECT_EQ(stored(id).errorMessage, "decode error");
    EXPECT_FALSE(stored(id).indexedAt.has_value());
    test::waitFor(photos.updatePhotoStatus(id, PhotoStatus::queued));
    EXPECT_EQ(stored(id).status, PhotoStatus::queued);
    EXPECT_FALSE(stored(id).errorMessage.has_value());
    test::waitFor(photos.updatePhotoStatus(id, PhotoStatus::indexed));
    EXPECT_EQ(stored(id).indexedAt, stored(id).updatedAt);

    test::waitFor(photos.updatePhotoStatus(id, PhotoStatus::failed, QStringLiteral("old")));
    test::waitFor(photos.updatePhotoMetadataAndThumbnail(id, 10, 20, "h1", "/t/h1.jpg", QStringLiteral("emb_h1")));
    test::waitFor(photos.updatePhotoMetadataAndThumbnail(id, 30, 40, "h2", "/t/h2.jpg"));
    const Photo photo = stored(id);
    EXPECT_EQ(photo.status, PhotoStatus::indexed);
    EXPECT_FALSE(photo.errorMessage.has_value());
    EXPECT_EQ(photo.width, 30);
    EXPECT_EQ(photo.height, 40);
    EXPECT_EQ(photo.fileHash, "h2");
    EXPECT_EQ(photo.thumbnailPath, "/t/h2.jpg");
    EXPECT_EQ(photo.embeddingKey, "emb_h1"); // no new key: the old one stays
    EXPECT_EQ(photo.indexedAt, photo.updatedAt);

    LogCapture logs;
    test::waitFor(photos.updatePhotoPath(id, "/moved/B.JPG", "B.JPG", ".jpg"));
    EXPECT_EQ(stored(id).filePath, "/moved/B.JPG");
    EXPECT_EQ(stored(id).fileName, "B.JPG");
    EXPECT_EQ(logs.messages(), QStringList{QStringLiteral("Updated photo path id=%1 to /moved/B.JPG").arg(id)});
    EXPECT_EQ(logs.records().front().tag, "PhotoRepo");
}

TEST_F(SqlitePhotoRepositoryTest, RecoveryRetryAndPurge)
{
    LogCapture logs;
    EXPECT_EQ(test::waitFor(photos.resetProcessingPhotosToQueued()), 0);
    EXPECT_TRUE(logs.records().empty());

    add("p1.jpg", PhotoStatus::processing);
    add("p2.jpg", PhotoStatus::processing);
    const qint64 failed = add("f.jpg", PhotoStatus::queued);
    test::waitFor(photos.updatePhotoStatus(failed, PhotoStatus::failed, QStringLiteral("broken")));
    const qint64 queued = add("q.jpg");
    const qint64 deleted = add("d.jpg", PhotoStatus::deleted);
    db.database().database().exec(
        QStringLiteral("INSERT INTO photo_faces (photo_id, face_index, created_at) VALUES (%1, 0, 1)").arg(deleted)
            .toStdString());

    EXPECT_EQ(test::waitFor(photos.resetProcessingPhotosToQueued()), 2);
    EXPECT_EQ(test::waitFor(photos.retryPhoto(queued)), 0);
    EXPECT_EQ(test::waitFor(photos.retryPhoto(failed)), 1);
    EXPECT_FALSE(stored(failed).errorMessage.has_value());
    EXPECT_EQ(test::waitFor(photos.retryFailedPhotos()), 0);
    EXPECT_EQ(test::waitFor(photos.purgeDeletedPhotos()), 1);
    EXPECT_FALSE(test::waitFor(photos.getPhotoById(deleted)).has_value());
    EXPECT_EQ(db.database().database().execAndGet("SELECT COUNT(*) FROM photo_faces").getInt(), 0);

    EXPECT_EQ(logs.messages(), (QStringList{
                                   "Restart recovery: Reset 2 stuck PROCESSING photos to QUEUED.",
                                   "Reset 0 failed photos to QUEUED for retry.",
                                   "Purged 1 DELETED photos from database.",
                               }));
}

TEST_F(SqlitePhotoRepositoryTest, ListsCountsAndStats)
{
    const qint64 q1 = add("q1.jpg");
    const qint64 d1 = add("d1.jpg", PhotoStatus::discovered);
    const qint64 q2 = add("q2.jpg");
    const qint64 i1 = add("i1.jpg");
    const qint64 i2 = add("i2.jpg");
    test::waitFor(photos.updatePhotoMetadataAndThumbnail(i1, 1, 1, "h", "/t.jpg", QStringLiteral("emb_h")));
    test::waitFor(photos.updatePhotoMetadataAndThumbnail(i2, 1, 1, "h", "/t.jpg"));
    const qint64 f1 = add("f1.jpg", PhotoStatus::failed);
    const qint64 f2 = add("f2.jpg", PhotoStatus::failed);
    pinUpdatedAt(f1, 2000);
    pinUpdatedAt(f2, 1000);
    add("x.jpg", PhotoStatus::deleted);
    add("u.jpg", PhotoStatus::temporarilyUnavailable);
    add("p.jpg", PhotoStatus::processing);

    // An indexed photo without a vector is embedded again (after a model change).
    EXPECT_EQ(idsOf(test::waitFor(photos.getPhotosToProcess(10))), (std::vector<qint64>{q1, d1, q2, i2}));
    EXPECT_EQ(idsOf(test::waitFor(photos.getPhotosToProcess(2))), (std::vector<qint64>{q1, d1}));
    EXPECT_EQ(idsOf(test::waitFor(photos.getPhotosPaginated(10, 0, PhotoStatus::queued, {}))),
              (std::vector<qint64>{q2, q1}));
    EXPECT_EQ(idsOf(test::waitFor(photos.getPhotosPaginated(1, 1, PhotoStatus::queued, {}))), (std::vector<qint64>{q1}));
    const std::vector<PhotoLocation> queued = test::waitFor(photos.getPhotoLocations(PhotoStatus::queued, {}, 10, {}));
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0].id, q2);
    EXPECT_EQ(queued[0].rootId, stored(q2).rootId);
    EXPECT_EQ(queued[0].filePath, stored(q2).filePath);
    EXPECT_EQ(queued[1].id, q1);
    const std::vector<PhotoLocation> below = test::waitFor(photos.getPhotoLocations(PhotoStatus::queued, q2, 10, {}));
    ASSERT_EQ(below.size(), 1u);
    EXPECT_EQ(below[0].id, q1);
    EXPECT_TRUE(test::waitFor(photos.getPhotoLocations(PhotoStatus::queued, q1, 10, {})).empty());
    EXPECT_EQ(idsOf(test::waitFor(photos.getFailedPhotos())), (std::vector<qint64>{f1, f2}));
    EXPECT_EQ(test::waitFor(photos.getQueuedPhotoCount()), 3);
    EXPECT_EQ(test::waitFor(photos.getIndexedPhotoIds()), (std::vector<qint64>{i1, i2}));
    EXPECT_EQ(test::waitFor(photos.getPhotosWithoutEmbeddingCount()), 1);
    EXPECT_EQ(test::waitFor(photos.getLastIndexedAt()), stored(i2).indexedAt);

    PhotoStats expected;
    expected.discovered = 1;
    expected.queued = 2;
    expected.processing = 1;
    expected.indexed = 2;
    expected.failed = 2;
    expected.deleted = 1;
    expected.unavailable = 1;
    expected.total = 8;
    EXPECT_EQ(test::waitFor(photos.getPhotoStats()), expected);
}

// The library's grid: the newest file first unless another order is asked for, and a name filter whose
// %, _ and \ are plain characters, bound as a parameter.
TEST_F(SqlitePhotoRepositoryTest, PagesComeByDateOrNameAndKeepThePhotosNamedSo)
{
    const std::pair<QString, qint64> files[] = {
        {QStringLiteral("b_2.jpg"), 3000}, {QStringLiteral("A%1.jpg"), 1000},
        {QStringLiteral("c\\3.jpg"), 2000}, {QStringLiteral("ab.png"), 4000}};
    for (const auto& [name, modified] : files)
        test::waitFor(photos.upsertDiscoveredPhoto(
            discovered(folder + "/" + name, 1000, QDateTime::fromMSecsSinceEpoch(1'700'000'000'000 + modified))));
    SqlRunner& sql = db.database().sql();
    sql.execute("UPDATE photos SET status = 'INDEXED'");
    add("zz_b.jpg"); // queued: never listed with the indexed ones

    const auto names = [](const std::vector<Photo>& page) {
        QStringList list;
        for (const Photo& photo : page)
            list << photo.fileName;
        return list;
    };
    const struct {
        PhotoListing listing;
        QStringList expected;
    } cases[] = {
        {{}, {"ab.png", "b_2.jpg", "c\\3.jpg", "A%1.jpg"}},
        {{PhotoOrder::oldestFirst, {}}, {"A%1.jpg", "c\\3.jpg", "b_2.jpg", "ab.png"}},
        {{PhotoOrder::nameAscending, {}}, {"A%1.jpg", "ab.png", "b_2.jpg", "c\\3.jpg"}},
        {{PhotoOrder::nameAscending, "B"}, {"ab.png", "b_2.jpg"}},
        {{PhotoOrder::newestFirst, ".JPG"}, {"b_2.jpg", "c\\3.jpg", "A%1.jpg"}},
        {{PhotoOrder::newestFirst, "%"}, {"A%1.jpg"}},
        {{PhotoOrder::newestFirst, "_"}, {"b_2.jpg"}},
        {{PhotoOrder::newestFirst, "\\"}, {"c\\3.jpg"}},
        {{PhotoOrder::newestFirst, "a%"}, {"A%1.jpg"}},
        {{PhotoOrder::newestFirst, "'; DROP TABLE photos; --"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.listing.nameContains.toStdString());
        EXPECT_EQ(names(test::waitFor(photos.getPhotosPaginated(10, 0, PhotoStatus::indexed, c.listing))), c.expected);
        EXPECT_EQ(test::waitFor(photos.countPhotosNamed(PhotoStatus::indexed, c.listing.nameContains)),
                  c.expected.size());
    }
    EXPECT_EQ(names(test::waitFor(photos.getPhotosPaginated(2, 2, PhotoStatus::indexed, {PhotoOrder::oldestFirst, {}}))),
              (QStringList{"b_2.jpg", "ab.png"}));
    EXPECT_EQ(test::waitFor(photos.getPhotoStats()).total, 5);
}

TEST_F(SqlitePhotoRepositoryTest, UnavailableRowsCountOnlyAsUnavailable)
{
    add("u1.jpg", PhotoStatus::temporarilyUnavailable);
    add("u2.jpg", PhotoStatus::temporarilyUnavailable);
    PhotoStats expected;
    expected.unavailable = 2;
    EXPECT_EQ(test::waitFor(photos.getPhotoStats()), expected);
    EXPECT_FALSE(test::waitFor(photos.getLastIndexedAt()).has_value());
    EXPECT_EQ(test::waitFor(photos.getQueuedPhotoCount()), 0);
}

TEST(SqlitePhotoRepository, EveryOperationBeforeInitFailsWithTheNotInitialisedCause)
{
    AppDatabase closed;
    SqlitePhotoRepository photos(closed);
    expectFailuresBeforeInit<DatabaseFailure>("PhotoRepo", {
        {[&] { return failureOf(photos.getPhotoById(7)); }, LogLevel::warning, "Failed to get photo id=7",
         "Failed to get photo by ID"},
        {[&] { return failureOf(photos.getPhotoByPath("/a.jpg")); }, LogLevel::warning, "Failed to get photo by path",
         "Failed to get photo by path"},
        {[&] { return failureOf(photos.getPhotosToProcess(5)); }, LogLevel::warning,
         "Failed to fetch photos to process", "Failed to fetch photos to process"},
        {[&] { return failureOf(photos.updatePhotoStatus(7, PhotoStatus::queued)); }, LogLevel::severe,
         "Failed to update photo status id=7", "Failed to update photo status"},
        {[&] { return failureOf(photos.updatePhotoMetadataAndThumbnail(7, 1, 1, "h", "/t.jpg")); }, LogLevel::severe,
         "Failed to update photo metadata id=7", "Failed to update photo metadata"},
        {[&] { return failureOf(photos.updatePhotoPath(7, "/b.jpg", "b.jpg", ".jpg")); }, LogLevel::severe,
         "Failed to update photo path id=7", "Failed to update photo path"},
        {[&] { return failureOf(photos.resetProcessingPhotosToQueued()); }, LogLevel::warning,
         "Failed to reset processing photos", "Failed to reset processing photos"},
        {[&] { return failureOf(photos.retryPhoto(7)); }, LogLevel::severe, "Failed to retry photo id=7",
         "Failed to retry photo"},
        {[&] { return failureOf(photos.retryFailedPhotos()); }, LogLevel::severe, "Failed to retry failed photos",
         "Failed to retry failed photos"},
        {[&] { return failureOf(photos.purgeDeletedPhotos()); }, LogLevel::severe, "Failed to purge deleted photos",
         "Failed to purge deleted photos"},
        {[&] { return failureOf(photos.getPhotosPaginated(10, 0, PhotoStatus::indexed, {})); }, LogLevel::warning,
         "Failed to query paginated photos", "Failed to query paginated photos"},
        {[&] { return failureOf(photos.countPhotosNamed(PhotoStatus::indexed, QStringLiteral("a"))); },
         LogLevel::warning, "Failed to count photos by name", "Failed to count photos"},
        {[&] { return failureOf(photos.getPhotoLocations(PhotoStatus::indexed, {}, 10, {})); }, LogLevel::warning,
         "Failed to query photo locations", "Failed to query photo locations"},
        {[&] { return failureOf(photos.getPhotoStats()); }, LogLevel::warning, "Failed to get photo stats",
         "Failed to get photo stats"},
        {[&] { return failureOf(photos.getFailedPhotos()); }, LogLevel::warning, "Failed to get failed photos",
         "Failed to get failed photos"},
        {[&] { return failureOf(photos.getQueuedPhotoCount()); }, LogLevel::warning, "Failed to count queued photos",
         "Failed to get queued photo count"},
        {[&] { return failureOf(photos.getIndexedPhotoIds()); }, LogLevel::severe, "Failed to get indexed photo IDs",
         "Failed to get indexed photo IDs"},
    });
}

// A stretch of discovery merges as its files would one by one: stored files are found again in
// any letter case, two spellings of one new path make one row, new folders need no look-ups.
TEST_F(SqlitePhotoRepositoryTest, AGroupOfDiscoveredFilesMergesAsOneByOne)
{
    const qint64 known = add("Known.jpg", PhotoStatus::failed);
    const std::vector<Photo> group{discovered(folder + "/new/a.jpg"), discovered(folder + "/new/b.jpg"),
                                   discovered(folder + "/NEW/A.JPG"), discovered(folder + "/known.jpg"),
                                   discovered(folder + "/new/./c.jpg")};

    EXPECT_EQ(test::waitFor(photos.upsertDiscoveredPhotos(group, [] { return false; })), 5u);

    EXPECT_EQ(test::waitFor(photos.getPhotoStats()).total, 4);
    EXPECT_EQ(stored(known).status, PhotoStatus::queued);
    EXPECT_EQ(stored(known).filePath, folder + "/Known.jpg");
    // The next stretch of the same folder still finds what the last one merged.
    EXPECT_EQ(test::waitFor(photos.upsertDiscoveredPhotos(
                  {discovered(folder + "/new/B.JPG"), discovered(folder + "/new/d.jpg")}, [] { return false; })),
              2u);
    EXPECT_EQ(test::waitFor(photos.getPhotoStats()).total, 5);
    for (const char* name : {"/new/a.jpg", "/new/b.jpg", "/new/c.jpg", "/new/d.jpg"}) {
        const std::optional<Photo> photo = test::waitFor(photos.getPhotoByPath(folder + name));
        ASSERT_TRUE(photo) << name;
        EXPECT_EQ(photo->filePath, folder + name);
        EXPECT_EQ(photo->status, PhotoStatus::queued);
    }
}

// The store asks whether to stop between two files, never before the first; a failing file ends
// the group, and the files before it stay merged.
TEST_F(SqlitePhotoRepositoryTest, AGroupStopsWhenAskedAndKeepsWhatWasMergedBeforeAFailure)
{
    int asked = 0;
    const std::vector<Photo> three{discovered(folder + "/1.jpg"), discovered(folder + "/2.jpg"),
                                   discovered(folder + "/3.jpg")};
    EXPECT_EQ(test::waitFor(photos.upsertDiscoveredPhotos(three, [&] { return ++asked == 2; })), 2u);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(test::waitFor(photos.getPhotoStats()).total, 2);

    Photo orphan = discovered(folder + "/orphan.jpg");
    orphan.rootId = rootId + 100; // no such folder: the foreign key refuses the row
    LogCapture logs;
    const auto failure = raisedBy<DatabaseFailure>(photos.upsertDiscoveredPhotos(
        {discovered(folder + "/4.jpg"), orphan, discovered(folder + "/5.jpg")}, [] { return false; }));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message(), "Failed to upsert photo");
    EXPECT_EQ(logs.messages(LogLevel::warning), QStringList{"Failed to upsert discovered photo: " + orphan.filePath});
    EXPECT_TRUE(test::waitFor(photos.getPhotoByPath(folder + "/4.jpg")));
    EXPECT_FALSE(test::waitFor(photos.getPhotoByPath(folder + "/5.jpg")));
    EXPECT_EQ(test::waitFor(photos.getPhotoStats()).total, 3);
}

TEST(SqlitePhotoRepository, UpsertBeforeInitLogsTwiceAndWrapsTheLookupFailure)
{
    AppDatabase closed;
    SqlitePhotoRepository photos(closed);
    Photo photo;
    photo.filePath = "/lib/a.jpg";
    LogCapture logs;

    const auto failure = raisedBy<DatabaseFailure>(photos.upsertDiscoveredPhoto(photo));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message(), "Failed to upsert photo");
    try {
        std::rethrow_exception(failure->cause());
    } catch (const DatabaseFailure& lookup) {
        EXPECT_EQ(lookup.message(), "Failed to get photo by path");
    }
    EXPECT_EQ(logs.messages(LogLevel::warning),
              (QStringList{"Failed to get photo by path", "Failed to upsert discovered photo: /lib/a.jpg"}));
}

TEST(SqlitePhotoRepository, TwoReadsGiveNeutralValuesBeforeInit)
{
    AppDatabase closed;
    SqlitePhotoRepository photos(closed);
    LogCapture logs;
    EXPECT_EQ(test::waitFor(photos.getPhotosWithoutEmbeddingCount()), 0);
    EXPECT_FALSE(test::waitFor(photos.getLastIndexedAt()).has_value());
    EXPECT_EQ(logs.messages(LogLevel::warning), (QStringList{"Failed to count photos without embeddings",
                                                             "Failed to get last indexed timestamp"}));
}
