// Discovery throughput of the photo store: upserts of 100,000 new files into a fresh database, each
// committing on its own; the same with one commit per batch of 1,000 (a savepoint around the batch);
// and a re-scan that finds every file already stored.
#include "core/utils/app_paths.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/database/sql_runner.h"
#include "infrastructure/database/sql_savepoint.h"
#include "infrastructure/repositories/sqlite_library_repository.h"
#include "infrastructure/repositories/sqlite_photo_repository.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>

using namespace kavren;

namespace {

constexpr int kPhotos = 100'000;
constexpr int kBatch = 1'000;

std::vector<Photo> discoveredFiles(qint64 rootId)
{
    const QDateTime now = QDateTime::currentDateTime();
    std::vector<Photo> files;
    files.reserve(kPhotos);
    for (int i = 0; i < kPhotos; ++i) {
        Photo photo;
        photo.rootId = rootId;
        photo.fileName = QStringLiteral("IMG_%1.JPG").arg(i, 6, 10, QLatin1Char('0'));
        photo.filePath = QStringLiteral("/studio/Archive/2023/Shoot_%1/").arg(i / 1000, 3, 10, QLatin1Char('0'))
                         + photo.fileName;
        photo.extension = QStringLiteral(".jpg");
        photo.fileSize = 4'000'000 + i;
        photo.modifiedAt = now.addSecs(-i);
        photo.createdAt = now;
        photo.updatedAt = now;
        files.push_back(photo);
    }
    return files;
}

QCoro::Task<> upsertAll(SqlitePhotoRepository& photos, AppDatabase& database, std::vector<Photo> files, bool batched)
{
    for (int start = 0; start < kPhotos; start += kBatch) {
        std::optional<SqlSavepoint> batch;
        if (batched)
            batch.emplace(database.sql(), "discovery_batch");
        for (int i = start; i < start + kBatch; ++i)
            co_await photos.upsertDiscoveredPhoto(files[i]);
        if (batch)
            batch->release();
    }
}

// Runs one pass in a fresh data folder (and, for the re-scan, a second pass over the same files).
void measure(const char* name, bool batched, bool rescan)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    AppDatabase database;
    QCoro::waitFor(database.init());
    SqliteLibraryRepository roots(database);
    SqlitePhotoRepository photos(database);
    const auto files = discoveredFiles(*QCoro::waitFor(roots.addLibraryRoot(QStringLiteral("/studio/Archive"))).id);
    if (rescan)
        QCoro::waitFor(upsertAll(photos, database, files, batched));

    QElapsedTimer timer;
    timer.start();
    QCoro::waitFor(upsertAll(photos, database, files, batched));
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("%s: %.0f\n", name, kPhotos / seconds);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    AppPaths::applyApplicationIdentity();
    measure("upserts_per_second", false, false);
    measure("upserts_per_second_batched", true, false);
    measure("rescan_upserts_per_second", false, true);
    return 0;
}
