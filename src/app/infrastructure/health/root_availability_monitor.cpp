#include "infrastructure/health/root_availability_monitor.h"

#include "core/logging/app_logger.h"
#include "core/utils/detached_task.h"
#include "domain/repositories/i_library_repository.h"
#include "domain/repositories/i_photo_repository.h"
#include "infrastructure/health/index_health_service.h"
#include "infrastructure/indexer/library_indexer.h"

#include <QDir>

#include <algorithm>

namespace kavren {

namespace {
const QString kTag = QStringLiteral("Health");
}

RootAvailabilityMonitor::RootAvailabilityMonitor(ILibraryRepository& libraries, IPhotoRepository& photos,
                                                 IndexHealthService& health, LibraryIndexer& indexer,
                                                 std::chrono::milliseconds interval, QObject* parent)
    : IRootAvailabilityMonitor(parent), libraries_(libraries), photos_(photos), health_(health), indexer_(indexer)
{
    timer_.setInterval(interval);
    connect(&timer_, &QTimer::timeout, this, [this] { startDetached(check()); });
}

QCoro::Task<> RootAvailabilityMonitor::start()
{
    present_ = co_await health_.rootReachability();
    timer_.start();
}

bool RootAvailabilityMonitor::isMissing(qint64 rootId) const
{
    const auto known = present_.find(rootId);
    return known != present_.end() && !known->second;
}

int RootAvailabilityMonitor::missingCount() const
{
    return int(std::count_if(present_.begin(), present_.end(), [](const auto& entry) { return !entry.second; }));
}

QCoro::Task<> RootAvailabilityMonitor::check()
{
    if (checking_)
        co_return;
    checking_ = true;
    try {
        const std::vector<LibraryRoot> roots = co_await libraries_.getLibraryRoots();
        std::erase_if(present_, [&roots](const auto& entry) {
            return std::none_of(roots.begin(), roots.end(), [&](const LibraryRoot& root) { return root.id == entry.first; });
        });
        for (const LibraryRoot& root : roots) {
            if (!root.id)
                continue;
            const bool present = QDir(root.path).exists();
            const auto known = present_.find(*root.id);
            // A folder added since the last check was present when it was chosen.
            const bool wasPresent = known == present_.end() || known->second;
            if (present != wasPresent)
                co_await applyChange(root, present);
            else
                present_[*root.id] = present;
        }
    } catch (...) {
        AppLogger::warning(QStringLiteral("Could not check the library folders for disconnected drives"),
                           std::current_exception(), kTag);
    }
    checking_ = false;
    Q_EMIT checked();
}

QCoro::Task<> RootAvailabilityMonitor::applyChange(LibraryRoot root, bool present)
{
    const qint64 id = *root.id;
    AppLogger::info(present ? QStringLiteral("Library folder is back: %1").arg(root.path)
                            : QStringLiteral("Library folder disconnected: %1").arg(root.path),
                    kTag);
    // The state is recorded only once the photos follow it, so a failure is tried again next time.
    const ReconciliationResult result = co_await health_.reconcileRoot(id);
    if (!present) {
        present_[id] = false;
        Q_EMIT rootDisconnected(root, result.unavailable);
        co_return;
    }
    // Photos the indexer reached while the drive was away failed for that reason alone.
    const int retried = co_await photos_.retryFailedPhotosOfRoot(id);
    if (retried > 0)
        startDetached(indexer_.processPendingQueue());
    present_[id] = true;
    Q_EMIT rootReconnected(root, result.restored);
}

} // namespace kavren
