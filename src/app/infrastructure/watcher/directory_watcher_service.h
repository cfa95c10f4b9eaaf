#pragma once

#include "domain/services/i_directory_watcher_service.h"
#include "infrastructure/platform/file_system_watch_backend.h"
#include "infrastructure/watcher/file_event_debouncer.h"

#include <memory>
#include <optional>
#include <vector>

namespace kavren {

// Watches the enabled library roots with the platform's facility and publishes the settled
// changes to supported image files.
class DirectoryWatcherService : public IDirectoryWatcherService {
    Q_OBJECT

public:
    explicit DirectoryWatcherService(QObject* parent = nullptr);
    explicit DirectoryWatcherService(std::unique_ptr<FileSystemWatchBackend> backend, QObject* parent = nullptr);
    ~DirectoryWatcherService() override;

    QCoro::Task<> startWatching(std::vector<LibraryRoot> roots) override;
    QCoro::Task<> updateRoots(std::vector<LibraryRoot> roots) override;
    QCoro::Task<> stopWatching() override;
    bool isWatching() const override { return isWatching_; }
    QStringList activePaths() const override;
    bool watchesRoot(qint64 rootId) const override;

private:
    // One watched root folder.
    struct Subscription {
        QString path;
        qint64 rootId = 0;
        std::unique_ptr<FileSystemWatch> watch;
    };

    void startWatchingSingleDirectory(const QString& path, qint64 rootId);
    void handleRawFileSystemEvent(const RawFileSystemEvent& raw, qint64 rootId);
    // Publishes the supported files below a folder: as creations, or, for a folder moved within
    // the tree, as moves from their old place.
    QCoro::Task<> scanAndDebounceDirectory(QString path, qint64 rootId, std::optional<QString> movedFrom);
    void forget(const Subscription* subscription);

    FileEventDebouncer debouncer_;
    std::unique_ptr<FileSystemWatchBackend> backend_;
    // In the order the folders were added.
    std::vector<std::unique_ptr<Subscription>> subscriptions_;
    bool isWatching_ = false;
};

} // namespace kavren
