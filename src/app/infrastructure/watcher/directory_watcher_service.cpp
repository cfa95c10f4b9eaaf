/*
 * Turns raw folder notifications into debounced events about image files. updateRoots brings the
 * subscriptions in line with the wanted roots; the watch of each subscription feeds
 * handleRawFileSystemEvent, which passes image files to the debouncer, and the debouncer's output
 * goes straight out through the events signal. A created or moved folder is first listed on a
 * worker, so that the images inside get events of their own. Each event carries the id of the root
 * it was seen under.
 */
#include "infrastructure/watcher/directory_watcher_service.h"

#include "core/errors/error.h"
#include "core/logging/app_logger.h"
#include "domain/entities/image_file_types.h"

#include <QCoroFuture>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace kavren {

namespace {

const QString kTag = QStringLiteral("Watcher");

// Paths are compared as plain strings throughout, so all must have one form: absolute, without "."
// or ".." parts or doubled separators, and with native separators. Letter case stays as given.
QString normalized(const QString& path)
{
    return QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
}

bool isSupportedImage(const QString& path) { return ImageFileTypes::isSupportedExtension(path); }

// Runs on a worker. Listing errors leave out what cannot be read.
QStringList supportedFilesBelow(const QString& folder)
{
    QStringList files;
    // Hidden and system files have to be asked for, since Files alone leaves them out. Without
    // FollowSymlinks the descent stays out of linked folders, so a link back to a parent cannot
    // make it loop.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = normalized(it.next());
        if (isSupportedImage(file))
            files << file;
    }
    return files;
}

} // namespace

DirectoryWatcherService::DirectoryWatcherService(QObject* parent)
    : DirectoryWatcherService(FileSystemWatchBackend::createForPlatform(), parent)
{
}

DirectoryWatcherService::DirectoryWatcherService(std::unique_ptr<FileSystemWatchBackend> backend, QObject* parent)
    : IDirectoryWatcherService(parent), backend_(std::move(backend))
{
    connect(&debouncer_, &FileEventDebouncer::outputStream, this, &IDirectoryWatcherService::events);
}

DirectoryWatcherService::~DirectoryWatcherService() = default;

QCoro::Task<> DirectoryWatcherService::startWatching(std::vector<LibraryRoot> roots)
{
    // With no usable roots this is the only place that turns the flag on, because updateRoots does
    // so only for a non-empty list.
    isWatching_ = true;
    co_await updateRoots(std::move(roots));
    AppLogger::info(
        QStringLiteral("DirectoryWatcher started watching %1 root directories.").arg(subscriptions_.size()), kTag);
}

QCoro::Task<> DirectoryWatcherService::updateRoots(std::vector<LibraryRoot> roots)
{
    std::vector<std::pair<QString, qint64>> desired;
    for (const LibraryRoot& root : roots) {
        if (!root.enabled || !root.id)
            continue;
        const QString path = normalized(root.path);
        // Roots that normalize to the same path share one watch, and the later id wins: ids 1 and
        // 4 for one folder leave 4.
        const auto same = std::find_if(desired.begin(), desired.end(), [&](const auto& d) { return d.first == path; });
        if (same != desired.end())
            same->second = *root.id;
        else
            desired.emplace_back(path, *root.id);
    }
    const auto isDesired = [&](const QString& path) {
        return std::any_of(desired.begin(), desired.end(), [&](const auto& d) { return d.first == path; });
    };

    for (auto it = subscriptions_.begin(); it != subscriptions_.end();) {
        // A copy, because the log lines below still need the path after erase has destroyed the
        // subscription.
        const QString path = (*it)->path;
        if (!isDesired(path)) {
            it = subscriptions_.erase(it);
            AppLogger::info(QStringLiteral("Stopped watching removed/disabled path: %1").arg(path), kTag);
        } else if (!QDir(path).exists()) {
            // Its drive went without the platform saying so; the watch is made anew once it is back.
            it = subscriptions_.erase(it);
            AppLogger::info(QStringLiteral("Stopped watching disconnected path: %1").arg(path), kTag);
        } else {
            ++it;
        }
    }

    // A list with usable roots starts watching even after stopWatching; an empty one drops the
    // subscriptions but leaves the flag as it was.
    if (!isWatching_ && !desired.empty())
        isWatching_ = true;
    if (isWatching_) {
        for (const auto& [path, rootId] : desired) {
            const auto watched = std::find_if(subscriptions_.begin(), subscriptions_.end(),
                                              [&](const auto& s) { return s->path == path; });
            // Replacing the id is enough: the handler reads rootId from the subscription at each
            // event, so a running watch reports under the new id without a restart.
            if (watched != subscriptions_.end())
                (*watched)->rootId = rootId;
            else
                startWatchingSingleDirectory(path, rootId);
        }
    }
    co_return;
}

QCoro::Task<> DirectoryWatcherService::stopWatching()
{
    isWatching_ = false;
    // Destroying the subscriptions takes their watches along. Events already handed to the
    // debouncer are left to it.
    subscriptions_.clear();
    AppLogger::info(QStringLiteral("DirectoryWatcher stopped."), kTag);
    co_return;
}

QStringList DirectoryWatcherService::activePaths() const
{
    QStringList paths;
    for (const auto& subscription : subscriptions_)
        paths << subscription->path;
    return paths;
}

bool DirectoryWatcherService::watchesRoot(qint64 rootId) const
{
    return std::any_of(subscriptions_.begin(), subscriptions_.end(),
                       [rootId](const auto& subscription) { return subscription->rootId == rootId; });
}

void DirectoryWatcherService::startWatchingSingleDirectory(const QString& path, qint64 rootId)
{
    if (!QDir(path).exists()) {
        AppLogger::warning(QStringLiteral("Watch directory does not exist: %1").arg(path), kTag);
        return;
    }
    try {
        // Allocated on its own so that its address stays the same when the list grows or shrinks
        // around it; the handlers below keep that pointer.
        auto subscription = std::make_unique<Subscription>(Subscription{path, rootId, backend_->watch(path)});
        const Subscription* watched = subscription.get();
        FileSystemWatch* watch = subscription->watch.get();
        connect(watch, &FileSystemWatch::changed, this,
                [this, watched](const RawFileSystemEvent& event) { handleRawFileSystemEvent(event, watched->rootId); });
        const auto logError = [watched](const std::exception_ptr& error) {
            AppLogger::warning(
                QStringLiteral("Filesystem watch error on %1: %2").arg(watched->path, errorText(error)), error, kTag);
        };
        connect(watch, &FileSystemWatch::failed, this, logError);
        // A folder that went away (an unplugged drive, a renamed folder) is watched again by the
        // next updateRoots once it is back; its photos are left to the reconciliation.
        connect(watch, &FileSystemWatch::rootLost, this, [this, watched, logError](const std::exception_ptr& error) {
            // Logging comes first, because forget destroys the subscription whose path logError
            // reads.
            logError(error);
            forget(watched);
        });
        // Listed before start(), so that a rootLost raised during the start already finds its
        // subscription in forget.
        subscriptions_.push_back(std::move(subscription));
        AppLogger::info(QStringLiteral("Started watching folder: %1 (rootId=%2)").arg(path, QString::number(rootId)), kTag);
        watch->start();
    } catch (...) {
        // A folder that cannot be watched is logged and goes no further, so updateRoots carries on
        // with the remaining roots.
        const std::exception_ptr error = std::current_exception();
        AppLogger::warning(QStringLiteral("Failed to attach watcher to %1: %2").arg(path, errorText(error)), error,
                           kTag);
    }
}

void DirectoryWatcherService::forget(const Subscription* subscription)
{
    const auto it = std::find_if(subscriptions_.begin(), subscriptions_.end(),
                                 [&](const auto& s) { return s.get() == subscription; });
    if (it == subscriptions_.end())
        return;
    // Called from the watch's own signal; parented so that it cannot outlive the service.
    FileSystemWatch* watch = (*it)->watch.release();
    watch->setParent(this);
    // Deletion waits for the event loop, so the signal still being emitted ends on a live object.
    // The erase below frees only the subscription, which no longer owns the watch.
    watch->deleteLater();
    subscriptions_.erase(it);
}

void DirectoryWatcherService::handleRawFileSystemEvent(const RawFileSystemEvent& raw, qint64 rootId)
{
    const QString path = normalized(raw.path);
    using Kind = RawFileSystemEvent::Kind;
    switch (raw.kind) {
    case Kind::created:
        if (raw.isDirectory)
            scanAndDebounceDirectory(path, rootId, std::nullopt);
        else if (isSupportedImage(path))
            debouncer_.addEvent({FileWatchEventType::created, path, std::nullopt, rootId});
        break;
    case Kind::modified:
        if (!raw.isDirectory && isSupportedImage(path))
            debouncer_.addEvent({FileWatchEventType::modified, path, std::nullopt, rootId});
        break;
    case Kind::deleted:
        // The path is already gone, so its name alone decides, whether it was a file or a folder.
        if (isSupportedImage(path))
            debouncer_.addEvent({FileWatchEventType::deleted, path, std::nullopt, rootId});
        break;
    // The backend must set dest for every move, as it is read without a check. For files one image
    // name of the two is enough, so a temporary file renamed to an image goes on as a move with
    // both paths.
    case Kind::moved: {
        const QString dest = normalized(*raw.dest);
        // The files of a renamed folder are reported only through the folder.
        if (raw.isDirectory)
            scanAndDebounceDirectory(dest, rootId, path);
        else if (isSupportedImage(path) || isSupportedImage(dest))
            debouncer_.addEvent({FileWatchEventType::moved, path, dest, rootId});
        break;
    }
    }
}

// The caller does not await this coroutine, so path and movedFrom are taken by value: references
// to the caller's locals would dangle after the first suspension.
QCoro::Task<> DirectoryWatcherService::scanAndDebounceDirectory(QString path, qint64 rootId,
                                                                std::optional<QString> movedFrom)
{
    // The service may be destroyed while the worker lists the folder. The pointer is then null,
    // and no member may be touched after the await, in the catch block either.
    QPointer<DirectoryWatcherService> self(this);
    try {
        const QStringList files = co_await QtConcurrent::run(&supportedFilesBelow, path);
        if (!self)
            co_return;
        for (const QString& file : files) {
            // Rebuilds the old path of each file by swapping the folder prefix. For a move from
            // /a/old to /a/new, the file /a/new/x/1.jpg leaves /x/1.jpg after mid, which gives
            // /a/old/x/1.jpg. This needs both paths normalized, or the prefix length would not
            // match.
            if (movedFrom)
                debouncer_.addEvent({FileWatchEventType::moved, *movedFrom + file.mid(path.size()), file, rootId});
            else
                debouncer_.addEvent({FileWatchEventType::created, file, std::nullopt, rootId});
        }
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (self)
            AppLogger::warning(QStringLiteral("Error scanning directory %1: %2").arg(path, errorText(error)), error,
                               kTag);
    }
}

} // namespace kavren
