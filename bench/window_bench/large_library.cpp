/*
 * Builds a synthetic photo library: small files on disk, a database row for each, then a vector
 * index saved to the application's index path. Rows go in first, because the vectors are keyed by
 * the row ids those inserts are expected to receive. The vectors are random, so they say nothing
 * about the files' content.
 */
#include "large_library.h"
#include "bench_archive.h"

#include "core/utils/app_paths.h"
#include "core/utils/time_conversion.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/database/sql_runner.h"
#include "infrastructure/database/sql_savepoint.h"
#include "infrastructure/repositories/sqlite_library_repository.h"
#include "infrastructure/vector/local_vector_index_service.h"
#include "infrastructure/vector/seeded_random.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace kavren::bench {

namespace {

constexpr int kRowsPerSavepoint = 1'000;

// Takes 512 draws from the caller's generator, centres them by subtracting 0.5 and divides by the
// root of their squared sum, giving length 1.
std::vector<double> unitVector(SeededRandom& random)
{
    std::vector<double> vector(512);
    double norm = 0;
    for (double& value : vector) {
        value = random.nextUnit() - 0.5;
        norm += value * value;
    }
    for (double& value : vector)
        value /= std::sqrt(norm);
    return vector;
}

} // namespace

// The path is taken by value so that it lives in the coroutine's frame across the awaits.
QCoro::Task<> writeIndexedLibrary(QString archive, int count)
{
    AppDatabase database;
    co_await database.init();
    SqliteLibraryRepository libraries(database);
    const qint64 rootId = *(co_await libraries.addLibraryRoot(archive)).id;

    const QByteArray content(32, 'x');
    SqlRunner& sql = database.sql();
    const qint64 now = nowMillis();
    // The last batch may be shorter: a count of 2,500 gives batches of 1,000, 1,000 and 500.
    for (int start = 0; start < count; start += kRowsPerSavepoint) {
        SqlSavepoint batch(sql, "bench_rows");
        for (int i = start; i < std::min(count, start + kRowsPerSavepoint); ++i) {
            const QString path = QDir::toNativeSeparators(archivePhotoPath(archive, i));
            // Folders are made only at every hundredth photo, so archivePhotoPath must not begin a
            // new one in between; otherwise the open below ends the program.
            if (i % 100 == 0)
                QDir().mkpath(QFileInfo(path).absolutePath());
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
                qFatal("cannot write %s", qPrintable(path));
            // The literal size 32 must match the length of content. The hash is the index in hex,
            // padded to 64 digits, so it differs for each photo.
            sql.execute("INSERT INTO photos (root_id, file_path, file_name, extension, file_size, modified_at, "
                        "file_hash, thumbnail_path, embedding_key, status, indexed_at, created_at, updated_at) "
                        "VALUES (?, ?, ?, '.jpg', 32, ?, ?, ?, ?, 'INDEXED', ?, ?, ?)",
                        {rootId, path, QFileInfo(path).fileName(), QFileInfo(path).lastModified().toMSecsSinceEpoch(),
                         QStringLiteral("%1").arg(i, 64, 16, QLatin1Char('0')),
                         QStringLiteral("/thumbnails/%1.jpg").arg(i),
                         QStringLiteral("emb_%1").arg(i, 16, 16, QLatin1Char('0')), now, now, now});
        }
        batch.release();
    }

    // Row ids follow the insertion order, starting at 1.
    LocalVectorIndexService index;
    co_await index.initialize(AppPaths::vectorIndexPath());
    // A fixed seed gives the same vectors on every run.
    SeededRandom random(7);
    for (qint64 id = 1; id <= count; ++id)
        co_await index.add(id, unitVector(random));
    co_await index.save();
}

} // namespace kavren::bench
