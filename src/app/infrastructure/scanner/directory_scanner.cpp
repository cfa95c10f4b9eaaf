#include "infrastructure/scanner/directory_scanner.h"

#include "core/logging/app_logger.h"
#include "core/utils/worker.h"
#include "infrastructure/scanner/directory_walk.h"

#include <QCoro/QCoroTimer>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>

namespace kavren {

namespace {

const QString tag = QStringLiteral("Scanner");

// Entries per worker step: large enough that thread hand-overs cost little, small enough that the
// first records arrive at once.
constexpr int walkStep = 512;

// The walk is lent to one worker at a time; the shared owner keeps it alive for a step still
// running after the consumer has gone.
QCoro::Task<WalkChunk> listNext(const std::shared_ptr<DirectoryWalk>& walk)
{
    return runOnWorker([walk] { return walk->next(walkStep); });
}

} // namespace

QCoro::AsyncGenerator<DiscoveredFile> DirectoryScanner::scanDirectory(QString rootPath,
                                                                      std::function<bool()> isCancelled)
{
    if (!QFileInfo(rootPath).isDir()) {
        AppLogger::warning(QStringLiteral("Directory does not exist: %1").arg(rootPath), tag);
        co_return;
    }
    AppLogger::info(QStringLiteral("Starting recursive scan of %1...").arg(rootPath), tag);

    auto walk = std::make_shared<DirectoryWalk>(rootPath);
    std::optional<QCoro::Task<WalkChunk>> step = listNext(walk);
    bool cancelled = false;
    // True when the scan must stop at this listed entry.
    const auto stopsHere = [&] {
        if (!isCancelled())
            return false;
        AppLogger::info(QStringLiteral("Scan cancelled for %1").arg(rootPath), tag);
        return cancelled = true;
    };

    while (step) {
        // A step that is already done would not suspend: the event loop gets its turn anyway, so
        // that a consumer that never waits still lets other work run once per step.
        if (step->isReady())
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        WalkChunk chunk = co_await std::move(*step);
        step.reset();
        // The next step is listed while this one is delivered.
        if (!chunk.finished)
            step = listNext(walk);

        for (WalkEvent& event : chunk.events) {
            const bool isEntry = event.kind != WalkEvent::Kind::listingFailure;
            if ((isEntry || event.skippedBefore > 0) && stopsHere())
                break;
            switch (event.kind) {
            case WalkEvent::Kind::listingFailure:
                AppLogger::warning(QStringLiteral("Access or I/O error during scan: %1").arg(event.error), tag);
                break;
            case WalkEvent::Kind::statFailure:
                AppLogger::warning(QStringLiteral("Could not read stat for %1: %2").arg(event.path, event.error), tag);
                break;
            case WalkEvent::Kind::file:
                co_yield std::move(event.file);
                break;
            }
        }
        if (!cancelled && chunk.skippedAfter > 0)
            stopsHere();
        if (cancelled) {
            // Let a step already under way finish before the walk is dropped.
            if (step)
                co_await std::move(*step);
            break;
        }
    }
    AppLogger::info(QStringLiteral("Completed scan of %1").arg(rootPath), tag);
}

} // namespace kavren
