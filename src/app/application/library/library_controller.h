#pragma once

#include "application/library/folder_state.h"
#include "domain/entities/indexing_progress.h"
#include "domain/entities/library_root.h"
#include "domain/entities/photo.h"
#include "domain/entities/photo_listing.h"
#include "domain/entities/photo_stats.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <optional>
#include <vector>

namespace kavren {

class IDesktopLauncher;
class IDirectoryWatcherService;
class IFolderChooser;
class IIncrementalIndexer;
class ILibraryIndexer;
class ILibraryRepository;
class IPhotoRepository;
class IRootAvailabilityMonitor;
class SettingsController;

// The state behind the library screen: the monitored folders, the photo counts, the indexer's latest
// progress and one page of indexed photos, in the order and by the name filter the user chose; carries
// out the user's folder operations.
class LibraryController : public QObject {
    Q_OBJECT
public:
    static constexpr int pageSize = 36;

    struct Collaborators {
        ILibraryRepository& libraryRepository;
        IPhotoRepository& photoRepository;
        ILibraryIndexer& libraryIndexer;
        IIncrementalIndexer& incrementalIndexer;
        SettingsController& settingsController;
        IDirectoryWatcherService& watcher;
        IFolderChooser& folderChooser;
        IDesktopLauncher& desktopLauncher;
        IRootAvailabilityMonitor& availability;
    };
    // Reloads caused by indexing progress and watched changes come at most this often.
    static constexpr std::chrono::milliseconds reloadInterval{1000};

    explicit LibraryController(Collaborators collaborators, QObject* parent = nullptr);

    const std::vector<LibraryRoot>& roots() const { return roots_; }
    const std::vector<Photo>& photos() const { return photos_; }
    const PhotoStats& stats() const { return stats_; }
    const IndexingProgress& progress() const { return progress_; }
    bool isLoading() const { return isLoading_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    int currentPage() const { return currentPage_; }
    // The order and the name filter of the photo pages, and how many indexed photos the filter keeps.
    const PhotoListing& listing() const { return listing_; }
    int listedCount() const { return listedCount_; }

    int totalPages() const;
    bool canNextPage() const { return currentPage_ < totalPages(); }
    bool isIndexing() const;
    bool isPaused() const;
    FolderState folderState(const LibraryRoot& root) const;
    // Folders whose drive cannot be reached now.
    int disconnectedFolderCount() const;

    QCoro::Task<> loadLibraryData(bool silent = false);
    QCoro::Task<bool> addFolder(QString path);
    QCoro::Task<std::optional<QString>> pickFolder();
    // These three yield false when they failed; errorMessage then says why.
    QCoro::Task<bool> toggleFolder(LibraryRoot root);
    QCoro::Task<bool> removeFolder(qint64 id);
    void startIndexing();
    void pauseIndexing();
    void resumeIndexing();
    void cancelIndexing();
    QCoro::Task<> nextPage();
    QCoro::Task<> prevPage();
    QCoro::Task<> goToPage(int page);
    // Lists the photos in another order or by another name filter, from the first page.
    QCoro::Task<> setListing(PhotoListing listing);
    QCoro::Task<bool> openPhoto(QString path);

Q_SIGNALS:
    void changed();
    // A message for the user about something that happened by itself, such as a drive coming back.
    void notice(const QString& message);

private:
    QCoro::Task<> syncWatcher();
    QCoro::Task<std::vector<Photo>> loadPage() const;
    QCoro::Task<int> countListed() const;
    QCoro::Task<> indexThenReload();
    QCoro::Task<> refreshWhileIndexing();
    // Called from a catch block: the error row says the library could not be read, the log says where.
    void noteLoadFailure(const QString& operation);
    void onIndexingProgress(const IndexingProgress& next);
    void onSettingsChanged();
    // A silent reload now, or once reloadInterval has passed since the last one.
    void reloadSoon();
    void onAvailabilityChecked();
    void notify() { Q_EMIT changed(); }

    Collaborators c_;
    std::vector<LibraryRoot> roots_;
    std::vector<Photo> photos_;
    PhotoStats stats_;
    IndexingProgress progress_;
    bool isLoading_ = false;
    std::optional<QString> errorMessage_;
    int currentPage_ = 1;
    PhotoListing listing_;
    int listedCount_ = 0;
    QTimer reloadTimer_;
    QElapsedTimer sinceReload_;
    // The switched-on folders found unwatched at the last check, which were then handed to the watcher.
    std::vector<qint64> unwatchedTried_;
};

} // namespace kavren
