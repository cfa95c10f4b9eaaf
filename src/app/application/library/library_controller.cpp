#include "application/library/library_controller.h"

#include "application/library/i_folder_chooser.h"
#include "application/settings/settings_controller.h"
#include "core/errors/error.h"
#include "core/errors/user_message.h"
#include "core/logging/app_logger.h"
#include "core/utils/detached_task.h"
#include "domain/repositories/i_library_repository.h"
#include "domain/repositories/i_photo_repository.h"
#include "domain/services/i_desktop_launcher.h"
#include "domain/services/i_directory_watcher_service.h"
#include "domain/services/i_incremental_indexer.h"
#include "domain/services/i_library_indexer.h"
#include "domain/services/i_root_availability_monitor.h"

#include <QFileInfo>

#include <algorithm>

namespace kavren {

namespace {
const QString kTag = QStringLiteral("Library");
}

LibraryController::LibraryController(Collaborators collaborators, QObject* parent)
    : QObject(parent), c_(collaborators)
{
    reloadTimer_.setSingleShot(true);
    connect(&reloadTimer_, &QTimer::timeout, this,
            [this] { startDetached(progress_.isRunning ? refreshWhileIndexing() : loadLibraryData(true)); });
    connect(&c_.libraryIndexer, &ILibraryIndexer::progress, this, &LibraryController::onIndexingProgress);
    c_.incrementalIndexer.start();
    // A storm of watched changes would otherwise reload the library once per file.
    connect(&c_.incrementalIndexer, &IIncrementalIndexer::processedEvents, this, &LibraryController::reloadSoon);
    connect(&c_.settingsController, &SettingsController::changed, this, &LibraryController::onSettingsChanged);
    connect(&c_.availability, &IRootAvailabilityMonitor::rootDisconnected, this,
            [this](const LibraryRoot&, int unavailable) {
                Q_EMIT notice(QStringLiteral("Drive disconnected: %1 photos unavailable until it is back").arg(unavailable));
                startDetached(loadLibraryData(true));
            });
    // The reload watches the folder again (when the switch allows) and shows its photos.
    connect(&c_.availability, &IRootAvailabilityMonitor::rootReconnected, this, [this](const LibraryRoot&, int restored) {
        Q_EMIT notice(QStringLiteral("Drive reconnected: %1 photos available again").arg(restored));
        startDetached(loadLibraryData(true));
    });
    connect(&c_.availability, &IRootAvailabilityMonitor::checked, this, &LibraryController::onAvailabilityChecked);
}

int LibraryController::totalPages() const
{
    return listedCount_ > 0 ? (listedCount_ + pageSize - 1) / pageSize : 1;
}

bool LibraryController::isIndexing() const { return c_.libraryIndexer.isRunning(); }

bool LibraryController::isPaused() const { return c_.libraryIndexer.isPaused(); }

FolderState LibraryController::folderState(const LibraryRoot& root) const
{
    if (root.id && c_.availability.isMissing(*root.id))
        return FolderState::disconnected;
    if (!root.enabled)
        return FolderState::paused;
    const bool watched = root.id && c_.watcher.isWatching() && c_.watcher.watchesRoot(*root.id);
    return watched ? FolderState::active : FolderState::notWatched;
}

int LibraryController::disconnectedFolderCount() const
{
    return int(std::count_if(roots_.begin(), roots_.end(),
                             [this](const LibraryRoot& root) { return folderState(root) == FolderState::disconnected; }));
}

// The one way the folders reach the watcher, so that the automatic-watching switch holds for every
// folder change, reconnected drives included.
QCoro::Task<> LibraryController::syncWatcher()
{
    if (!c_.settingsController.autoWatch()) {
        if (c_.watcher.isWatching())
            co_await c_.watcher.stopWatching();
        co_return;
    }
    if (c_.watcher.isWatching())
        co_await c_.watcher.updateRoots(roots_);
    else
        co_await c_.watcher.startWatching(roots_);
}

QCoro::Task<std::vector<Photo>> LibraryController::loadPage() const
{
    const int offset = std::max(0, (currentPage_ - 1) * pageSize);
    co_return co_await c_.photoRepository.getPhotosPaginated(pageSize, offset, PhotoStatus::indexed, listing_);
}

QCoro::Task<int> LibraryController::countListed() const
{
    if (listing_.nameContains.isEmpty())
        co_return stats_.indexed;
    co_return co_await c_.photoRepository.countPhotosNamed(PhotoStatus::indexed, listing_.nameContains);
}

QCoro::Task<> LibraryController::setListing(PhotoListing listing)
{
    if (listing == listing_)
        co_return;
    listing_ = std::move(listing);
    currentPage_ = 1;
    isLoading_ = true;
    errorMessage_.reset();
    notify();
    try {
        listedCount_ = co_await countListed();
        photos_ = co_await loadPage();
    } catch (...) {
        noteLoadFailure(QStringLiteral("setListing"));
    }
    isLoading_ = false;
    notify();
}

QCoro::Task<> LibraryController::loadLibraryData(bool silent)
{
    if (!silent) {
        isLoading_ = true;
        errorMessage_.reset();
        notify();
    }
    try {
        roots_ = co_await c_.libraryRepository.getLibraryRoots();
        stats_ = co_await c_.photoRepository.getPhotoStats();
        listedCount_ = co_await countListed();
        currentPage_ = std::clamp(currentPage_, 1, totalPages());
        photos_ = co_await loadPage();
        co_await syncWatcher();
    } catch (...) {
        noteLoadFailure(QStringLiteral("loadLibraryData"));
    }
    if (!silent)
        isLoading_ = false;
    sinceReload_.start();
    notify();
}

QCoro::Task<> LibraryController::refreshWhileIndexing()
{
    // Indexing changes neither the folders nor their watches, and a full page stays as the user sees it
    // until the run ends; only the first page, while it has room, takes in the photos just indexed.
    try {
        stats_ = co_await c_.photoRepository.getPhotoStats();
        listedCount_ = co_await countListed();
        if (currentPage_ == 1 && static_cast<int>(photos_.size()) < pageSize)
            photos_ = co_await loadPage();
    } catch (...) {
        noteLoadFailure(QStringLiteral("refreshWhileIndexing"));
    }
    sinceReload_.start();
    notify();
}

void LibraryController::noteLoadFailure(const QString& operation)
{
    errorMessage_ = QStringLiteral("Failed to load library: ") + userMessage(std::current_exception());
    AppLogger::warning(QStringLiteral("LibraryController.%1 failed").arg(operation), std::current_exception(), kTag);
}

void LibraryController::reloadSoon()
{
    if (reloadTimer_.isActive())
        return;
    const auto since = std::chrono::milliseconds(sinceReload_.isValid() ? sinceReload_.elapsed() : reloadInterval.count());
    reloadTimer_.start(std::max(std::chrono::milliseconds(0), reloadInterval - since));
}

void LibraryController::onAvailabilityChecked()
{
    // A folder that went and came back between two checks lost its watch without a change of state.
    // A folder that cannot be attached at all is tried once, not at every check.
    std::vector<qint64> unwatched;
    if (c_.settingsController.autoWatch()) {
        for (const LibraryRoot& root : roots_) {
            if (root.id && folderState(root) == FolderState::notWatched)
                unwatched.push_back(*root.id);
        }
    }
    if (unwatched == unwatchedTried_)
        return;
    unwatchedTried_ = unwatched;
    if (!unwatched.empty())
        startDetached(loadLibraryData(true));
}

QCoro::Task<> LibraryController::goToPage(int page)
{
    page = std::clamp(page, 1, totalPages());
    if (page == currentPage_ && !photos_.empty())
        co_return;
    currentPage_ = page;
    isLoading_ = true;
    errorMessage_.reset();
    notify();
    try {
        photos_ = co_await loadPage();
    } catch (...) {
        errorMessage_ = QStringLiteral("Failed to load page %1: ").arg(page) + userMessage(std::current_exception());
        AppLogger::warning(QStringLiteral("LibraryController.goToPage failed"), std::current_exception(), kTag);
    }
    isLoading_ = false;
    notify();
}

QCoro::Task<> LibraryController::nextPage()
{
    if (canNextPage())
        co_await goToPage(currentPage_ + 1);
}

QCoro::Task<> LibraryController::prevPage()
{
    if (currentPage_ > 1)
        co_await goToPage(currentPage_ - 1);
}

QCoro::Task<bool> LibraryController::addFolder(QString path)
{
    path = path.trimmed();
    if (path.isEmpty())
        co_return false;
    try {
        const auto existing = co_await c_.libraryRepository.getLibraryRootByPath(path);
        if (existing) {
            errorMessage_ = QStringLiteral("Folder is already added to library.");
            notify();
            co_return false;
        }
        const LibraryRoot root = co_await c_.libraryRepository.addLibraryRoot(path);
        roots_.insert(roots_.begin(), root);
        notify();
        AppLogger::info(QStringLiteral("Folder added to library: ") + path, kTag);
        co_await syncWatcher();
        co_await c_.libraryIndexer.enqueueRoot(root);
        notify();
        co_return true;
    } catch (...) {
        errorMessage_ = QStringLiteral("Could not add folder: ") + userMessage(std::current_exception());
        AppLogger::warning(QStringLiteral("LibraryController.addFolder failed"), std::current_exception(), kTag);
    }
    notify();
    co_return false;
}

QCoro::Task<std::optional<QString>> LibraryController::pickFolder()
{
    try {
        co_return co_await c_.folderChooser.chooseFolder();
    } catch (...) {
        AppLogger::warning(QStringLiteral("Folder selection failed"), std::current_exception(), kTag);
    }
    co_return std::nullopt;
}

QCoro::Task<bool> LibraryController::toggleFolder(LibraryRoot root)
{
    try {
        const LibraryRoot copy = root.copyWith(!root.enabled, QDateTime::currentDateTime());
        co_await c_.libraryRepository.updateLibraryRoot(copy);
        const auto entry = std::find_if(roots_.begin(), roots_.end(), [&](const LibraryRoot& r) { return r.id == copy.id; });
        if (entry != roots_.end()) {
            *entry = copy;
            notify();
        }
        co_await syncWatcher();
        if (copy.enabled) {
            co_await c_.libraryIndexer.enqueueRoot(copy);
            notify();
        }
        co_return true;
    } catch (...) {
        AppLogger::warning(QStringLiteral("Failed to toggle folder id=%1").arg(root.id.value_or(0)),
                           std::current_exception(), kTag);
        errorMessage_ = (root.enabled ? QStringLiteral("Could not pause folder %1: ") : QStringLiteral("Could not resume folder %1: "))
                            .arg(root.path) +
                        userMessage(std::current_exception());
    }
    // The switch goes back to the stored state.
    notify();
    co_return false;
}

QCoro::Task<bool> LibraryController::removeFolder(qint64 id)
{
    const auto root = std::find_if(roots_.begin(), roots_.end(), [id](const LibraryRoot& r) { return r.id == id; });
    const QString path = root != roots_.end() ? root->path : QString::number(id);
    try {
        c_.libraryIndexer.cancelRoot(id);
        co_await c_.libraryRepository.removeLibraryRoot(id);
        std::erase_if(roots_, [id](const LibraryRoot& r) { return r.id == id; });
        co_await syncWatcher();
        co_await loadLibraryData();
        AppLogger::info(QStringLiteral("Folder removed from library: id=%1").arg(id), kTag);
        co_return true;
    } catch (...) {
        AppLogger::warning(QStringLiteral("Failed to remove folder id=%1").arg(id), std::current_exception(), kTag);
        errorMessage_ = QStringLiteral("Could not remove folder %1: ").arg(path) + userMessage(std::current_exception());
    }
    notify();
    co_return false;
}

QCoro::Task<> LibraryController::indexThenReload()
{
    co_await c_.libraryIndexer.startScanAndIndex();
    co_await loadLibraryData();
}

void LibraryController::startIndexing()
{
    startDetached(indexThenReload());
    notify();
}

void LibraryController::pauseIndexing()
{
    c_.libraryIndexer.pause();
    notify();
}

void LibraryController::resumeIndexing()
{
    c_.libraryIndexer.resume();
    notify();
}

void LibraryController::cancelIndexing()
{
    c_.libraryIndexer.cancel();
    notify();
}

QCoro::Task<bool> LibraryController::openPhoto(QString path)
{
    if (!QFileInfo(path).isFile()) {
        errorMessage_ = QStringLiteral("Photo file not found on disk: %1").arg(path);
        notify();
        co_return false;
    }
    try {
        co_await c_.desktopLauncher.openFile(path);
        co_return true;
    } catch (...) {
        AppLogger::warning(QStringLiteral("Failed to open photo: ") + errorText(std::current_exception()), kTag);
        errorMessage_ = QStringLiteral("Could not open photo: ") + userMessage(std::current_exception());
    }
    notify();
    co_return false;
}

void LibraryController::onIndexingProgress(const IndexingProgress& next)
{
    const bool runEnded = progress_.isRunning && !next.isRunning;
    const bool countsChanged = next.indexed != progress_.indexed || next.total != progress_.total;
    progress_ = next;
    if (runEnded) {
        reloadTimer_.stop();
        startDetached(loadLibraryData(true));
        return;
    }
    if (countsChanged)
        reloadSoon();
    notify();
}

void LibraryController::onSettingsChanged()
{
    const bool autoWatch = c_.settingsController.autoWatch();
    if (!autoWatch && c_.watcher.isWatching()) {
        startDetached(c_.watcher.stopWatching());
        notify();
    } else if (autoWatch && !c_.watcher.isWatching()) {
        startDetached(c_.watcher.startWatching(roots_));
        notify();
    }
}

} // namespace kavren
