#pragma once

#include "domain/services/i_index_health_service.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <unordered_map>

namespace kavren {

class AppDatabase;
class IDirectoryWatcherService;
class IEmbeddingService;
class ILibraryRepository;
class IPhotoRepository;
class ISettingsRepository;
class ThumbnailGenerator;

// Answers the maintenance questions: how healthy and how large the index is, which stored photos no
// longer match the files on disk, and dropping the rows of deleted files. Reconciliation tells a
// disconnected drive (TEMPORARILY_UNAVAILABLE) from deleted files (DELETED).
class IndexHealthService : public IIndexHealthService {
public:
    IndexHealthService(AppDatabase& database, IPhotoRepository& photos, ThumbnailGenerator& thumbnails,
                       IDirectoryWatcherService& watcher, IEmbeddingService& embedding,
                       ISettingsRepository& settings, ILibraryRepository& libraries);
    ~IndexHealthService() override = default;
    IndexHealthService(const IndexHealthService&) = delete;
    IndexHealthService& operator=(const IndexHealthService&) = delete;

    // Never raises: a failure gives the empty report.
    QCoro::Task<IndexHealthReport> getHealthReport() override;
    // Errors inside the passes end them early; the counts reached so far are returned. Each photo
    // is counted once, also when the first pass sets it aside and the second one sees it again.
    QCoro::Task<ReconciliationResult> reconcileLibrary() override;
    // The same for the photos of one folder, whose drive has just gone or come back.
    virtual QCoro::Task<ReconciliationResult> reconcileRoot(qint64 rootId);
    // Reachability of every library root, by root id; roots not tested are left out. Never fails:
    // unreadable roots give an empty map and a warning.
    QCoro::Task<std::unordered_map<qint64, bool>> rootReachability();
    // The number of DELETED rows removed; raises the store's failure.
    QCoro::Task<int> purgeDeletedRecords() override;

private:
    // A deleted photo's verification copy goes with it.
    void removeCopy(const QString& photoPath) const;

    struct ModelState {
        std::optional<QString> name;
        std::optional<QString> version;
        bool stale = false;
        int reembedCount = 0;
    };

    QCoro::Task<ModelState> modelState(int indexedCount);
    qint64 measureDatabaseBytes() const;
    QCoro::Task<ReconciliationResult> reconcile(std::optional<qint64> rootId);
    // The paths of the library roots whose folder cannot be reached now.
    QCoro::Task<QStringList> findDisconnectedFolders();

    AppDatabase& database_;
    IPhotoRepository& photos_;
    ThumbnailGenerator& thumbnails_;
    IDirectoryWatcherService& watcher_;
    IEmbeddingService& embedding_;
    ISettingsRepository& settings_;
    ILibraryRepository& libraries_;
};

} // namespace kavren
