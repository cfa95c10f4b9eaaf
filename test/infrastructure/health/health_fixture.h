#pragma once

#include "infrastructure/database/sql_savepoint.h"
#include "infrastructure/health/index_health_service.h"
#include "infrastructure/indexer/indexer_harness.h"
#include "infrastructure/repositories/sqlite_settings_repository.h"
#include "infrastructure/watcher/directory_watcher_service.h"

namespace kavren::test {

// The library-root store, failing to list the roots on request.
class FailingRootsRepository : public SqliteLibraryRepository {
public:
    using SqliteLibraryRepository::SqliteLibraryRepository;

    bool listFails = false;

    QCoro::Task<std::vector<LibraryRoot>> getLibraryRoots() override
    {
        if (listFails)
            throw GeneralException(QStringLiteral("Roots unreadable"));
        co_return co_await SqliteLibraryRepository::getLibraryRoots();
    }
};

// The settings store, counting its writes.
class CountingSettingsRepository : public SqliteSettingsRepository {
public:
    using SqliteSettingsRepository::SqliteSettingsRepository;

    int writes = 0;

    QCoro::Task<> setSetting(QString key, QString value) override
    {
        ++writes;
        co_await SqliteSettingsRepository::setSetting(std::move(key), std::move(value));
    }
};

// The health service, failing or holding its operations on request and counting reconciliations.
class ControllableHealthService : public IndexHealthService {
public:
    using IndexHealthService::IndexHealthService;

    bool reportFails = false;
    bool reconcileFails = false;
    bool purgeFails = false;
    int reconciliations = 0;
    Gate reconcileGate;

    QCoro::Task<IndexHealthReport> getHealthReport() override
    {
        if (reportFails)
            throw GeneralException(QStringLiteral("Report unavailable"));
        co_return co_await IndexHealthService::getHealthReport();
    }

    QCoro::Task<ReconciliationResult> reconcileLibrary() override
    {
        ++reconciliations;
        co_await reconcileGate.pass();
        if (reconcileFails)
            throw GeneralException(QStringLiteral("Reconciliation broke"));
        co_return co_await IndexHealthService::reconcileLibrary();
    }

    QCoro::Task<int> purgeDeletedRecords() override
    {
        if (purgeFails)
            throw GeneralException(QStringLiteral("Purge refused"));
        co_return co_await IndexHealthService::purgeDeletedRecords();
    }
};

// A health service on the indexer harness's real stores, vector index and thumbnail folder, with a real
// watcher, plus quick ways to put photo rows and their (empty) files in place.
class HealthFixture {
public:
    explicit HealthFixture(Model model = Model::none) : harness(50, model) {}

    IndexerHarness harness;
    AppDatabase& database = harness.database.database();
    FailingRootsRepository libraries{database};
    CountingSettingsRepository settings{database};
    DirectoryWatcherService watcher;
    ControllableHealthService health{database, harness.photos, harness.thumbnails, watcher,
                                     *harness.embedding, settings, libraries};

    // A library root whose folder exists.
    LibraryRoot addRoot(const QString& name)
    {
        const QString folder = harness.archive.filePath(name);
        QDir().mkpath(folder);
        return test::waitFor(libraries.addLibraryRoot(folder));
    }

    // `count` rows in the given status, each with an empty file spread over sub-folders of the folder;
    // the ids in insertion order. rootId may name a root that does not exist (foreign keys are off
    // while the rows go in).
    std::vector<qint64> addPhotos(const QString& folder, qint64 rootId, int count, PhotoStatus status,
                                  const QString& prefix = QStringLiteral("photo"))
    {
        SqlRunner& sql = database.sql();
        sql.execute("PRAGMA foreign_keys = OFF;");
        std::vector<qint64> ids;
        {
            SqlSavepoint batch(sql, "test_photos");
            for (int i = 0; i < count; ++i) {
                const QString name = QStringLiteral("%1%2.jpg").arg(prefix).arg(i, 4, 10, QLatin1Char('0'));
                const QString path = QStringLiteral("%1/part%2/%3").arg(folder).arg(i % 4).arg(name);
                QDir().mkpath(QFileInfo(path).absolutePath());
                writeFile(QFileInfo(path).absolutePath(), name, QByteArray());
                sql.execute("INSERT INTO photos (root_id, file_path, file_name, extension, status, embedding_key, "
                            "indexed_at, created_at, updated_at) VALUES (?, ?, ?, '.jpg', ?, 'emb_key', ?, ?, ?)",
                            {rootId, QDir::toNativeSeparators(path), name, toDbString(status), qint64(1000 + i),
                             qint64(1000), qint64(1000)});
                ids.push_back(sql.lastInsertId());
            }
            batch.release();
        }
        sql.execute("PRAGMA foreign_keys = ON;");
        return ids;
    }

    std::vector<qint64> addPhotos(const LibraryRoot& root, int count, PhotoStatus status,
                                  const QString& prefix = QStringLiteral("photo"))
    {
        return addPhotos(root.path, *root.id, count, status, prefix);
    }

    Photo photo(qint64 id) { return *test::waitFor(harness.photos.getPhotoById(id)); }

    // A verification copy of the photo's file as it is now.
    void addCopy(qint64 id)
    {
        const QString path = photo(id).filePath;
        QImage grey(8, 6, QImage::Format_Grayscale8);
        grey.fill(128);
        harness.copies.write(path, *VerificationCopyStore::Stamp::of(path), grey);
    }
    bool hasCopy(qint64 id) { return QFile::exists(harness.copies.copyPath(photo(id).filePath)); }

    int countIn(PhotoStatus status)
    {
        const auto rows = database.sql().select("SELECT COUNT(*) AS n FROM photos WHERE status = ?", {toDbString(status)});
        return rows.front().value(QStringLiteral("n")).toInt();
    }

    // A unit vector in the index for each photo.
    void addVectors(const std::vector<qint64>& ids)
    {
        for (const qint64 id : ids) {
            std::vector<double> vector(512, 0.0);
            vector[std::size_t(id) % vector.size()] = 1.0;
            test::waitFor(harness.index.add(id, vector));
        }
    }

    // Moves a folder away and back, as a drive that is unplugged and plugged in again.
    static void unplug(const QString& folder) { ASSERT_TRUE(QDir().rename(folder, folder + QStringLiteral(".away"))); }
    static void plugBack(const QString& folder) { ASSERT_TRUE(QDir().rename(folder + QStringLiteral(".away"), folder)); }
};

} // namespace kavren::test
