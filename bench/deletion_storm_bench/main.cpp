// A folder of 1,000 photos deleted at once from a watched root of a 100,000-photo library (rows and
// vectors made directly, without the model). Prints how often the vector index file was written and
// how long it took until the table, the index and its file agreed; and, for comparison, how long one
// write of the index file takes, which each deletion cost when every deletion wrote the file.
#include "core/utils/app_paths.h"
#include "core/utils/time_conversion.h"
#include "infrastructure/ai/onnx_embedding_service.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/database/sql_runner.h"
#include "infrastructure/image/thumbnail_generator.h"
#include "infrastructure/indexer/incremental_indexer.h"
#include "infrastructure/indexer/library_indexer.h"
#include "infrastructure/platform/local_time_zone.h"
#include "infrastructure/repositories/sqlite_library_repository.h"
#include "infrastructure/repositories/sqlite_photo_repository.h"
#include "infrastructure/vector/local_vector_index_service.h"
#include "infrastructure/watcher/directory_watcher_service.h"

#include <QCoreApplication>
#include <QCoro/QCoroTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

using namespace kavren;
using namespace std::chrono_literals;

namespace {

constexpr int kPhotos = 100'000;
constexpr int kDeleted = 1'000;

// The deleted photos are files in one folder of the root; the others are rows only.
QString photoPath(const QString& root, int i)
{
    return i < kDeleted ? QStringLiteral("%1/deleted_shoot/IMG_%2.jpg").arg(root).arg(i, 6, 10, QLatin1Char('0'))
                        : QStringLiteral("%1/kept/IMG_%2.jpg").arg(root).arg(i, 6, 10, QLatin1Char('0'));
}

// The vector index, counting its saves.
class CountingVectorIndex : public LocalVectorIndexService {
public:
    int saves = 0;

    QCoro::Task<> save() override
    {
        ++saves;
        co_await LocalVectorIndexService::save();
    }
};

// All rows in one statement; the first kDeleted are the deleted folder's files.
void insertRows(AppDatabase& database, qint64 rootId, const QString& root)
{
    const QString deletedFolder = QDir::toNativeSeparators(QFileInfo(photoPath(root, 0)).absolutePath() + '/');
    const QString keptFolder = QDir::toNativeSeparators(QFileInfo(photoPath(root, kDeleted)).absolutePath() + '/');
    const qint64 now = nowMillis();
    database.sql().execute(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?) "
        "INSERT INTO photos (root_id, file_path, file_name, extension, file_size, modified_at, embedding_key, status, "
        "indexed_at, created_at, updated_at) "
        "SELECT ?, (CASE WHEN i < ? THEN ? ELSE ? END) || printf('IMG_%06d.jpg', i), printf('IMG_%06d.jpg', i), "
        "'.jpg', 32, ?, 'emb_' || i, 'INDEXED', ?, ?, ? FROM n",
        {kPhotos, rootId, kDeleted, deletedFolder, keptFolder, now, now, now, now});
}

// Unit vectors from a fixed sequence, one per row id.
QCoro::Task<> fillIndex(IVectorIndexService& index, AppDatabase& database)
{
    quint64 state = 20260101;
    for (const QVariantMap& row : database.sql().select("SELECT id FROM photos ORDER BY id")) {
        std::vector<double> vector(512);
        double norm = 0;
        for (double& value : vector) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            value = double(state >> 11) / double(1ULL << 53) - 0.5;
            norm += value * value;
        }
        for (double& value : vector)
            value /= std::sqrt(norm);
        co_await index.add(row.value(QStringLiteral("id")).toLongLong(), std::move(vector));
    }
}

int deletedRows(AppDatabase& database)
{
    return database.sql().select("SELECT COUNT(*) AS n FROM photos WHERE status = 'DELETED'").front().value("n").toInt();
}

QCoro::Task<int> run()
{
    QTemporaryDir archive;
    AppDatabase database;
    co_await database.init();
    SqliteLibraryRepository libraries(database);
    SqlitePhotoRepository photos(database);
    OnnxEmbeddingService embedding;
    ThumbnailGenerator thumbnails(AppPaths::thumbnailFolder(), embedding.preprocessConfig());
    CountingVectorIndex index;
    co_await index.initialize(AppPaths::vectorIndexPath());
    LibraryIndexer libraryIndexer(50, embedding, libraries, photos, thumbnails, index);
    DirectoryWatcherService watcher;
    IncrementalIndexer incremental(watcher, photos, libraryIndexer, index);

    const QString root = archive.filePath(QStringLiteral("Archive"));
    QDir().mkpath(QFileInfo(photoPath(root, 0)).absolutePath());
    for (int i = 0; i < kDeleted; ++i) {
        QFile file(photoPath(root, i));
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(32, 'x')) != 32)
            qFatal("cannot write %s", qPrintable(file.fileName()));
    }
    std::vector<LibraryRoot> roots;
    roots.push_back(co_await libraries.addLibraryRoot(root));
    insertRows(database, *roots.front().id, root);
    co_await fillIndex(index, database);

    QElapsedTimer timer;
    timer.start();
    co_await index.save();
    const double oneWriteSeconds = double(timer.nsecsElapsed()) / 1e9;
    const double fileMegabytes = double(QFileInfo(AppPaths::vectorIndexPath()).size()) / 1048576.0;

    co_await watcher.startWatching(roots);
    incremental.start();
    index.saves = 0;
    timer.restart();
    for (int i = 0; i < kDeleted; ++i)
        QFile::remove(photoPath(root, i));
    const auto agreed = [&] {
        return deletedRows(database) == kDeleted && index.indexedPhotoIds().size() == std::size_t(kPhotos - kDeleted) &&
               !index.hasUnsavedChanges();
    };
    while (!agreed() && timer.elapsed() < 600'000)
        co_await QCoro::sleepFor(20ms);
    const double settleSeconds = double(timer.nsecsElapsed()) / 1e9;
    co_await watcher.stopWatching();
    if (!agreed()) {
        std::fprintf(stderr, "the library did not settle: %d rows DELETED\n", deletedRows(database));
        co_return 1;
    }

    std::printf("library_photos: %d\n", kPhotos);
    std::printf("watched_deletions: %d\n", kDeleted);
    std::printf("index_file_mb: %.1f\n", fileMegabytes);
    std::printf("index_file_writes: %d\n", index.saves);
    std::printf("deletions_settled_s: %.2f\n", settleSeconds);
    std::printf("one_index_write_s: %.2f\n", oneWriteSeconds);
    std::printf("one_write_per_deletion_estimate_s: %.0f\n", oneWriteSeconds * kDeleted);
    co_return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    pinLocalTimeZone(); // as the program does at start-up
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    AppPaths::applyApplicationIdentity();
    return QCoro::waitFor(run());
}
