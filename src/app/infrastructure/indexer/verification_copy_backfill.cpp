#include "infrastructure/indexer/verification_copy_backfill.h"

#include "core/errors/error.h"
#include "core/logging/app_logger.h"
#include "core/utils/file_contents.h"
#include "core/utils/worker.h"
#include "domain/repositories/i_photo_repository.h"
#include "infrastructure/image/verification_copy.h"
#include "infrastructure/indexer/run_control.h"

#include <QFileInfo>
#include <QStringList>

namespace kavren {

namespace {

const QString tag = QStringLiteral("Indexer");
constexpr int pageSize = 200;

// The paths among these whose copy is missing or was made before the file changed; files that
// are not there (a drive away) are left alone.
QStringList lackingCopies(const VerificationCopyStore& copies, const QStringList& paths)
{
    QStringList lacking;
    for (const QString& path : paths)
        if (QFileInfo(path).isFile() && !copies.isCurrent(path))
            lacking << path;
    return lacking;
}

// Why the copy could not be made, if it could not.
std::optional<QString> makeCopy(const VerificationCopyStore& copies, const QString& path)
{
    try {
        const std::optional<VerificationCopyStore::Stamp> stamp = VerificationCopyStore::Stamp::of(path);
        if (!stamp)
            return std::nullopt;
        const QImage copy = VerificationCopy::ofFile(readFileContents(path));
        if (copy.isNull())
            return QStringLiteral("the file does not decode");
        copies.write(path, *stamp, copy);
        return std::nullopt;
    } catch (...) {
        return errorText(std::current_exception());
    }
}

} // namespace

VerificationCopyBackfill::VerificationCopyBackfill(IPhotoRepository& photoRepository, const RunControl& control)
    : photoRepository_(photoRepository), control_(control)
{
}

QCoro::Task<int> VerificationCopyBackfill::run(VerificationCopyStore copies)
{
    int made = 0;
    std::optional<qint64> below;
    for (;;) {
        const std::vector<PhotoLocation> page =
            co_await photoRepository_.getPhotoLocations(PhotoStatus::indexed, below, pageSize, std::nullopt);
        if (page.empty())
            co_return made;
        QStringList paths;
        for (const PhotoLocation& photo : page)
            paths << photo.filePath;
        auto checking = runOnWorker([copies, paths] { return lackingCopies(copies, paths); });
        const QStringList lacking = co_await std::move(checking);
        for (const QString& path : lacking) {
            if (control_.paused)
                co_await control_.whilePaused();
            if (control_.cancelled)
                co_return made;
            co_await control_.reportProgress(QFileInfo(path).fileName(), false);
            auto making = runOnWorker([copies, path] { return makeCopy(copies, path); });
            const std::optional<QString> failure = co_await std::move(making);
            if (failure)
                AppLogger::warning(QStringLiteral("Cannot make verification copy of %1: %2").arg(path, *failure), tag);
            else
                ++made;
        }
        if (page.size() < std::size_t(pageSize))
            co_return made;
        below = page.back().id;
    }
}

} // namespace kavren
