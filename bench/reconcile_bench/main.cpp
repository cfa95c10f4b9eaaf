// Reconciliation of 100,000 INDEXED photos whose files all exist, spread over nested folders of one
// library root: the common start-up case, where every row is examined and nothing changes. Its floor
// is reading the same rows straight through SQLite plus `find` reading every file's status.
#include "bench_archive.h"
#include "find_timing.h"

#include "core/utils/app_paths.h"
#include "core/utils/time_conversion.h"
#include "infrastructure/ai/onnx_embedding_service.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/database/sql_runner.h"
#include "infrastructure/database/sql_savepoint.h"
#include "infrastructure/health/index_health_service.h"
#include "infrastructure/image/thumbnail_generator.h"
#include "infrastructure/platform/local_time_zone.h"
#include "infrastructure/repositories/sqlite_library_repository.h"
#include "infrastructure/repositories/sqlite_photo_repository.h"
#include "infrastructure/repositories/sqlite_settings_repository.h"
#include "infrastructure/watcher/directory_watcher_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <cstdio>
#include <cstring>

using namespace kavren;

namespace {

constexpr int kPhotos = 100'000;
// Must divide kPhotos evenly, as insertRows() fills whole batches: 100,000 rows make 100 of them,
// while 100,500 would end up as 101,000.
constexpr int kBatch = 1'000;

void createFiles(const QString& root)
{
    // The 32 bytes agree with the file_size that insertRows() writes; change both together.
    const QByteArray content(32, 'x');
    for (int i = 0; i < kPhotos; ++i) {
        const QString path = bench::archivePhotoPath(root, i);
        // The folder is made for every hundredth photo only, which relies on archivePhotoPath()
        // keeping indices such as 200 to 299 in one folder.
        if (i % 100 == 0)
            QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            qFatal("cannot write %s", qPrintable(path));
    }
}

// Fills the photos table with plain SQL, one row for each file from createFiles(). Both take their
// paths from archivePhotoPath() with the same root and index, which is what makes every row point
// at an existing file.
void insertRows(AppDatabase& database, qint64 rootId, const QString& root)
{
    SqlRunner& sql = database.sql();
    const qint64 now = nowMillis();
    for (int start = 0; start < kPhotos; start += kBatch) {
        // Within a savepoint the inserts share one transaction; committing 100,000 rows one by one
        // would dominate the set-up.
        SqlSavepoint batch(sql, "bench_rows");
        for (int i = start; i < start + kBatch; ++i) {
            const QString path = QDir::toNativeSeparators(bench::archivePhotoPath(root, i));
            // The hash is the index as 64 hexadecimal digits, padded with zeros, so photo 255 ends
            // in "ff" and no two rows share a hash.
            sql.execute("INSERT INTO photos (root_id, file_path, file_name, extension, file_size, modified_at, "
                        "file_hash, thumbnail_path, embedding_key, status, indexed_at, created_at, updated_at) "
                        "VALUES (?, ?, ?, '.jpg', 32, ?, ?, ?, ?, 'INDEXED', ?, ?, ?)",
                        {rootId, path, QFileInfo(path).fileName(), now, QStringLiteral("%1").arg(i, 64, 16, QLatin1Char('0')),
                         QStringLiteral("/thumbnails/%1.jpg").arg(i), QStringLiteral("emb_%1").arg(i, 16, 16, QLatin1Char('0')),
                         now, now, now});
        }
        batch.release();
    }
}

// The rows the reconciliation reads, read straight through SQLite without making anything of them.
qint64 rawReadNs(SQLite::Database& connection)
{
    // Started before the statement is built, so preparing the query counts towards the floor.
    QElapsedTimer timer;
    timer.start();
    SQLite::Statement query(connection,
                            "SELECT id, root_id, file_path FROM photos WHERE status = 'INDEXED' ORDER BY id DESC");
    std::size_t bytes = 0;
    int rows = 0;
    while (query.executeStep()) {
        // Using the id and the path of each row keeps the reads from being dropped as unused work.
        // The sum has no meaning beyond being non-zero.
        bytes += std::strlen(query.getColumn(2).getText()) + std::size_t(query.getColumn(0).getInt64() != 0);
        ++rows;
    }
    if (rows != kPhotos || bytes == 0)
        qFatal("read %d rows", rows);
    return timer.nsecsElapsed();
}

} // namespace

// Builds the library in temporary folders, times one reconciliation, then measures the floor over
// the same rows and files.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    pinLocalTimeZone(); // as the program does at start-up
    QTemporaryDir home;
    // Has to come before anything asks for the data folder, so that Qt's standard locations on
    // Linux lead into the temporary directory and not the user's own data.
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    AppPaths::applyApplicationIdentity();
    QTemporaryDir archive;

    AppDatabase database;
    QCoro::waitFor(database.init());
    SqliteLibraryRepository libraries(database);
    SqlitePhotoRepository photos(database);
    SqliteSettingsRepository settings(database);
    OnnxEmbeddingService embedding;
    ThumbnailGenerator thumbnails(AppPaths::thumbnailFolder(), embedding.preprocessConfig());
    DirectoryWatcherService watcher;
    IndexHealthService health(database, photos, thumbnails, watcher, embedding, settings, libraries);

    const QString root = archive.filePath(QStringLiteral("Archive"));
    QDir().mkpath(root);
    createFiles(root);
    // The root is registered first because its id goes into every row.
    insertRows(database, *QCoro::waitFor(libraries.addLibraryRoot(root)).id, root);

    QElapsedTimer timer;
    // Started once the files and rows are in place, so the set-up stays out of the figure.
    timer.start();
    const ReconciliationResult result = QCoro::waitFor(health.reconcileLibrary());
    const double seconds = timer.nsecsElapsed() / 1e9;
    // The time counts only if every row was examined and none changed state; any other result
    // means a different job was measured.
    if (result.scanned != kPhotos || result.missing + result.unavailable + result.restored != 0)
        qFatal("unexpected reconciliation: scanned %d", result.scanned);

    // Both parts are in nanoseconds and run one after the other: 0.05 s of reading and 0.15 s of
    // find make a floor of 0.20 s.
    const double floor = (rawReadNs(database.database()) + bench::findNs(root, true)) / 1e9;

    std::printf("reconcile_100k_s: %.2f\n", seconds);
    std::printf("rows_per_second: %.0f\n", kPhotos / seconds);
    std::printf("floor_sqlite_read_and_find_s: %.2f\n", floor);
    // A reconciliation of 0.60 s over a floor of 0.20 s prints 3.00.
    std::printf("reconcile_over_floor: %.2f\n", seconds / floor);
    return 0;
}
