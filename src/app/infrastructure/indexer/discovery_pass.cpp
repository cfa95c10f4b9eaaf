#include "infrastructure/indexer/discovery_pass.h"

#include "core/errors/app_failure.h"
#include "core/errors/error.h"
#include "core/logging/app_logger.h"
#include "domain/repositories/i_library_repository.h"
#include "domain/repositories/i_photo_repository.h"
#include "infrastructure/indexer/run_control.h"

#include <QCoro/QCoroTimer>
#include <QDateTime>
#include <QElapsedTimer>

#include <algorithm>
#include <exception>
#include <utility>

namespace kavren {

namespace {

const QString tag = QStringLiteral("Indexer");

// Discovery hands the event loop back once it has held it this long.
constexpr qint64 discoverySliceMs = 4;
// Discovered files wait for their merge in groups of at most this many.
constexpr std::size_t discoveryGroup = 256;

} // namespace

DiscoveryPass::DiscoveryPass(ILibraryRepository& libraryRepository, IPhotoRepository& photoRepository,
                             const RunControl& control)
    : libraryRepository_(libraryRepository), photoRepository_(photoRepository), control_(control)
{
}

QCoro::Task<> DiscoveryPass::enqueueEnabledRoots()
{
    const std::vector<LibraryRoot> roots = co_await libraryRepository_.getLibraryRoots();
    for (const LibraryRoot& root : roots)
        if (root.enabled && !isQueued(root.id))
            queue_.push_back(root);
}

void DiscoveryPass::enqueue(const LibraryRoot& root)
{
    if (isQueued(root.id))
        return;
    queue_.push_back(root);
    AppLogger::info(QStringLiteral("Enqueued folder \"%1\" for indexing.").arg(root.path), tag);
}

bool DiscoveryPass::isQueued(const std::optional<qint64>& rootId) const
{
    return std::any_of(queue_.begin(), queue_.end(), [&](const LibraryRoot& queued) { return queued.id == rootId; });
}

void DiscoveryPass::cancelRoot(qint64 rootId)
{
    std::erase_if(queue_, [&](const LibraryRoot& queued) { return queued.id == rootId; });
}

void DiscoveryPass::start()
{
    if (discovering_)
        return;
    task_ = run();
}

QCoro::Task<> DiscoveryPass::finish()
{
    while (task_) {
        QCoro::Task<> discovery = std::move(*task_);
        task_.reset();
        try {
            co_await discovery;
        } catch (...) {
        }
    }
}

QCoro::Task<> DiscoveryPass::run()
{
    discovering_ = true;
    try {
        while (!queue_.empty() && !control_.cancelled) {
            if (control_.paused) {
                co_await QCoro::sleepFor(RunControl::pausePoll);
                continue;
            }
            const LibraryRoot root = queue_.front();
            queue_.pop_front();
            co_await discoverRoot(root);
        }
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        AppLogger::severe(QStringLiteral("Error in discovery worker loop"), error, stackTraceOf(error), tag);
    }
    discovering_ = false;
}

QCoro::Task<> DiscoveryPass::discoverRoot(LibraryRoot root)
{
    AppLogger::info(QStringLiteral("Discovering photos in folder: \"%1\"...").arg(root.path), tag);
    try {
        // Files are merged in groups, each committed at once: one commit per file would cost most
        // of the discovery time on a large archive.
        std::vector<Photo> pending;
        auto files = scanner_.scanDirectory(root.path, [this] { return control_.cancelled; });
        for (auto it = co_await files.begin(); it != files.end(); co_await ++it) {
            if (control_.cancelled)
                break;
            const DiscoveredFile& file = *it;
            // UTC: a local time costs a time-zone look-up per file, and the instant is the same.
            const QDateTime now = QDateTime::currentDateTimeUtc();
            Photo photo;
            photo.rootId = root.id.value_or(0);
            photo.filePath = file.path;
            photo.fileName = file.fileName;
            photo.extension = file.extension;
            photo.fileSize = file.size;
            photo.modifiedAt = file.modified;
            photo.status = PhotoStatus::queued;
            photo.createdAt = now;
            photo.updatedAt = now;
            pending.push_back(std::move(photo));
            if (pending.size() >= discoveryGroup)
                co_await merge(std::exchange(pending, {}));
        }
        if (!control_.cancelled)
            co_await merge(std::move(pending));
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        AppLogger::warning(QStringLiteral("Error discovering folder \"%1\": %2").arg(root.path, errorText(error)), error,
                           stackTraceOf(error), tag);
    }
    co_await control_.reportProgress(std::nullopt, true);
}

QCoro::Task<> DiscoveryPass::merge(std::vector<Photo> photos)
{
    std::size_t next = 0;
    while (next < photos.size() && !control_.cancelled) {
        co_await control_.whilePaused();

        // The store merges without waiting, all in one transaction, until the slice is used up or
        // a pause or cancel arrives; the window then gets its turn. The photos share their texts
        // with the copies handed over.
        QElapsedTimer slice;
        slice.start();
        const auto stop = [this, slice] {
            return control_.cancelled || control_.paused || slice.elapsed() >= discoverySliceMs;
        };
        const std::size_t merged = co_await photoRepository_.upsertDiscoveredPhotos(
            std::vector<Photo>(photos.begin() + qsizetype(next), photos.end()), stop);
        next += merged;
        if (merged > 0)
            co_await control_.reportProgress(photos[next - 1].fileName, false);
        co_await yieldToEventLoop();
    }
}

} // namespace kavren
