#include "infrastructure/health/index_health_service.h"

#include "core/errors/app_failure.h"
#include "core/logging/app_logger.h"
#include "core/utils/worker.h"
#include "domain/repositories/i_library_repository.h"
#include "domain/repositories/i_photo_repository.h"
#include "domain/repositories/i_settings_repository.h"
#include "domain/services/i_directory_watcher_service.h"
#include "domain/services/i_embedding_service.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/health/model_change_guard.h"
#include "infrastructure/health/stored_model.h"
#include "infrastructure/image/thumbnail_generator.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <unordered_set>
#include <utility>

namespace kavren {

namespace {

const QString kTag = QStringLiteral("Health");
constexpr int kPageSize = 200;
// The unavailable pass comes second so that it also sees the photos the first one set aside.
constexpr PhotoStatus kPasses[] = {PhotoStatus::indexed, PhotoStatus::temporarilyUnavailable};


// What reconciliation does to a photo: its new status, the line it logs and the count it adds to.
struct Outcome {
    PhotoStatus status;
    const char* message;
    int ReconciliationResult::*counter;
};

// None when the photo stays as it is.
std::optional<Outcome> outcomeFor(PhotoStatus pass, bool rootReachable, bool fileExists)
{
    if (pass == PhotoStatus::indexed) {
        if (!rootReachable)
            return Outcome{PhotoStatus::temporarilyUnavailable,
                           "Reconciliation: Drive/folder disconnected for %1, marked TEMPORARILY_UNAVAILABLE",
                           &ReconciliationResult::unavailable};
        if (!fileExists)
            return Outcome{PhotoStatus::deleted, "Reconciliation: File no longer exists, marked DELETED: %1",
                           &ReconciliationResult::missing};
        return std::nullopt;
    }
    if (!rootReachable)
        return std::nullopt;
    if (fileExists)
        return Outcome{PhotoStatus::indexed, "Reconciliation: Drive reconnected, restored to INDEXED: %1",
                       &ReconciliationResult::restored};
    return Outcome{PhotoStatus::deleted, "Reconciliation: File missing on reconnected drive, marked DELETED: %1",
                   &ReconciliationResult::missing};
}

// A photo whose root was not tested (its row is gone, or the root test failed) is judged by the
// folder that holds its file.
bool isRootAccessible(const PhotoLocation& photo, const std::unordered_map<qint64, bool>& roots)
{
    const auto remembered = roots.find(photo.rootId);
    if (remembered != roots.end())
        return remembered->second;
    return QFileInfo(photo.filePath).absoluteDir().exists();
}

std::vector<char> reachability(const std::vector<PhotoLocation>& page, const std::unordered_map<qint64, bool>& roots)
{
    std::vector<char> reachable;
    reachable.reserve(page.size());
    for (const PhotoLocation& photo : page)
        reachable.push_back(isRootAccessible(photo, roots));
    return reachable;
}

// The page's paths, left empty where the root is unreachable: those files are not tested.
QStringList pathsToTest(const std::vector<PhotoLocation>& page, const std::vector<char>& reachable)
{
    QStringList paths;
    paths.reserve(qsizetype(page.size()));
    for (std::size_t i = 0; i < page.size(); ++i)
        paths << (reachable[i] ? page[i].filePath : QString());
    return paths;
}

// Whether each file exists; an empty path is not tested and counts as absent. One worker hop for a
// whole page: a hop per photo cost more than the tests themselves.
QCoro::Task<std::vector<char>> filesExist(QStringList paths)
{
    auto probe = runOnWorker([paths] {
        std::vector<char> exists;
        exists.reserve(paths.size());
        for (const QString& path : paths)
            exists.push_back(!path.isEmpty() && QFileInfo(path).isFile());
        return exists;
    });
    co_return co_await std::move(probe);
}

// Files directly in the folder (sub-folders are skipped): their number and total size.
std::pair<int, qint64> folderFiles(const QString& folder)
{
    std::pair<int, qint64> totals{0, 0};
    if (!QDir(folder).exists())
        return totals;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        ++totals.first;
        totals.second += entry.size();
    }
    return totals;
}

} // namespace

IndexHealthService::IndexHealthService(AppDatabase& database, IPhotoRepository& photos, ThumbnailGenerator& thumbnails,
                                       IDirectoryWatcherService& watcher, IEmbeddingService& embedding,
                                       ISettingsRepository& settings, ILibraryRepository& libraries)
    : database_(database), photos_(photos), thumbnails_(thumbnails), watcher_(watcher), embedding_(embedding),
      settings_(settings), libraries_(libraries)
{
}

QCoro::Task<IndexHealthReport> IndexHealthService::getHealthReport()
{
    try {
        // The worker hop comes first: the photo figures below are read with no wait between them, and
        // the caller can read its own right after, so the indexer cannot change them in between.
        auto listing = runOnWorker([folder = thumbnails_.thumbnailDir()] { return folderFiles(folder); });
        const std::pair<int, qint64> thumbnailFiles = co_await std::move(listing);
        const PhotoStats stats = co_await photos_.getPhotoStats();
        const std::optional<QDateTime> lastIndexedAt = co_await photos_.getLastIndexedAt();
        const qint64 databaseBytes = measureDatabaseBytes();
        const ModelState model = co_await modelState(stats.indexed);
        const QStringList disconnectedFolders = co_await findDisconnectedFolders();

        IndexHealthReport report;
        report.totalCount = stats.total;
        report.indexedCount = stats.indexed;
        report.queuedCount = stats.queued;
        report.failedCount = stats.failed;
        report.deletedCount = stats.deleted;
        report.unavailableCount = stats.unavailable;
        report.dbSizeBytes = databaseBytes;
        report.thumbnailCount = thumbnailFiles.first;
        report.thumbnailBytes = thumbnailFiles.second;
        report.lastIndexedAt = lastIndexedAt;
        report.watcherActive = watcher_.isWatching();
        report.watchedFolders = watcher_.activePaths();
        report.disconnectedFolders = disconnectedFolders;
        report.modelName = model.name;
        report.modelVersion = model.version;
        report.embeddingsStale = model.stale;
        report.reembedCount = model.reembedCount;
        co_return report;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        AppLogger::severe(QStringLiteral("Failed to compute index health report"), error, stackTraceOf(error), kTag);
        co_return IndexHealthReport{};
    }
}

qint64 IndexHealthService::measureDatabaseBytes() const
{
    const std::optional<QString>& path = database_.databasePath();
    if (!path)
        return 0;
    qint64 bytes = 0;
    for (const QString& file : {*path, *path + QStringLiteral("-wal"), *path + QStringLiteral("-shm")}) {
        const QFileInfo info(file);
        if (info.exists())
            bytes += info.size();
    }
    return bytes;
}

QCoro::Task<IndexHealthService::ModelState> IndexHealthService::modelState(int indexedCount)
{
    ModelState state;
    if (!embedding_.isModelLoaded())
        co_return state;

    const StoredModel stored = co_await StoredModel::read(settings_);
    if (!stored.name) {
        // First report with a model: record which model the embeddings are made with.
        co_await StoredModel::write(settings_, embedding_);
    } else {
        // A library without indexed photos holds nothing another model made.
        state.stale = embedding_.isStale(stored.name, stored.version) ||
                      (indexedCount > 0 && ModelChangeGuard::madeByAnotherModel(stored, embedding_));
    }
    state.reembedCount = state.stale ? indexedCount : co_await photos_.getPhotosWithoutEmbeddingCount();
    state.name = embedding_.modelName();
    state.version = embedding_.modelVersion();
    co_return state;
}

QCoro::Task<int> IndexHealthService::purgeDeletedRecords()
{
    // The copies go first: once the rows are gone nothing says whose they were.
    if (thumbnails_.copies()) {
        std::optional<qint64> below;
        constexpr int pageSize = 500;
        for (;;) {
            const std::vector<PhotoLocation> page =
                co_await photos_.getPhotoLocations(PhotoStatus::deleted, below, pageSize, std::nullopt);
            for (const PhotoLocation& photo : page)
                removeCopy(photo.filePath);
            if (page.size() < std::size_t(pageSize))
                break;
            below = page.back().id;
        }
    }
    co_return co_await photos_.purgeDeletedPhotos();
}

void IndexHealthService::removeCopy(const QString& photoPath) const
{
    if (const std::optional<VerificationCopyStore> copies = thumbnails_.copies())
        copies->remove(photoPath);
}

QCoro::Task<std::unordered_map<qint64, bool>> IndexHealthService::rootReachability()
{
    std::unordered_map<qint64, bool> reachable;
    try {
        const std::vector<LibraryRoot> libraryRoots = co_await libraries_.getLibraryRoots();
        for (const LibraryRoot& root : libraryRoots) {
            if (root.id)
                reachable[*root.id] = QDir(root.path).exists();
        }
    } catch (...) {
        AppLogger::warning(QStringLiteral("Failed to check library roots during reconciliation"),
                           std::current_exception(), kTag);
    }
    co_return reachable;
}

QCoro::Task<QStringList> IndexHealthService::findDisconnectedFolders()
{
    QStringList folders;
    const std::vector<LibraryRoot> libraryRoots = co_await libraries_.getLibraryRoots();
    for (const LibraryRoot& root : libraryRoots) {
        if (!QDir(root.path).exists())
            folders << root.path;
    }
    co_return folders;
}

QCoro::Task<ReconciliationResult> IndexHealthService::reconcileLibrary()
{
    co_return co_await reconcile(std::nullopt);
}

QCoro::Task<ReconciliationResult> IndexHealthService::reconcileRoot(qint64 rootId)
{
    co_return co_await reconcile(rootId);
}

QCoro::Task<ReconciliationResult> IndexHealthService::reconcile(std::optional<qint64> rootId)
{
    QElapsedTimer stopwatch;
    stopwatch.start();
    AppLogger::info(QStringLiteral("Starting Library Reconciliation check..."), kTag);

    // Tested once per run, so a disconnected drive costs one folder test, not one per photo.
    const std::unordered_map<qint64, bool> roots = co_await rootReachability();
    ReconciliationResult result;
    // Photos the first pass set aside: the second pass sees them again but counts each file once.
    std::unordered_set<qint64> setAside;
    try {
        for (const PhotoStatus pass : kPasses) {
            std::vector<PhotoLocation> page =
                co_await photos_.getPhotoLocations(pass, std::nullopt, kPageSize, rootId);
            while (!page.empty()) {
                const std::vector<char> reachable = reachability(page, roots);
                QCoro::Task<std::vector<char>> probing = filesExist(pathsToTest(page, reachable));
                // The next page is read while a worker tests this one's files. Its ids are all lower,
                // so the changes made to this page below do not reach it.
                std::vector<PhotoLocation> next =
                    co_await photos_.getPhotoLocations(pass, page.back().id, kPageSize, rootId);
                const std::vector<char> exists = co_await std::move(probing);
                for (std::size_t i = 0; i < page.size(); ++i) {
                    const PhotoLocation& photo = page[i];
                    if (setAside.contains(photo.id))
                        continue;
                    ++result.scanned;
                    const std::optional<Outcome> outcome = outcomeFor(pass, reachable[i], exists[i]);
                    if (!outcome)
                        continue;
                    co_await photos_.updatePhotoStatus(photo.id, outcome->status);
                    if (outcome->status == PhotoStatus::deleted)
                        removeCopy(photo.filePath);
                    AppLogger::info(QString::fromLatin1(outcome->message).arg(photo.filePath), kTag);
                    ++(result.*outcome->counter);
                    if (outcome->status == PhotoStatus::temporarilyUnavailable)
                        setAside.insert(photo.id);
                }
                page = std::move(next);
            }
        }
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        AppLogger::severe(QStringLiteral("Error during library reconciliation"), error, stackTraceOf(error), kTag);
    }

    result.duration = std::chrono::milliseconds(stopwatch.elapsed());
    AppLogger::info(QStringLiteral("Reconciliation finished in %1ms. Scanned: %2, Missing/Deleted: %3, "
                                   "Unavailable: %4, Restored: %5")
                        .arg(result.duration.count())
                        .arg(result.scanned)
                        .arg(result.missing)
                        .arg(result.unavailable)
                        .arg(result.restored),
                    kTag);
    co_return result;
}

} // namespace kavren
