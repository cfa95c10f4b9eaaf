/*
 * Compares two lists of photo ids in both directions, one from the database and one from the
 * vector index. A difference on either side adds a line to the issues, and health is simply the
 * absence of issues, so a further check need only append its own line. The result is both logged
 * and returned, also when something throws along the way.
 */
#include "infrastructure/vector/vector_index_integrity_service.h"

#include "core/errors/app_failure.h"
#include "core/logging/app_logger.h"
#include "domain/repositories/i_photo_repository.h"
#include "domain/services/i_vector_index_service.h"

#include <unordered_set>

namespace kavren {

namespace {

const QString tag = QStringLiteral("VectorIntegrity");

// The ids of `from` that are not in `other`, each once, in the order of `from`.
std::vector<qint64> missingFrom(const std::vector<qint64>& from, const std::vector<qint64>& other)
{
    // For example, {5, 7, 7, 9} against {9, 4} gives {5, 7}: 9 is present, and the second 7 is
    // dropped because its insert into seen reports false.
    const std::unordered_set<qint64> present(other.begin(), other.end());
    std::unordered_set<qint64> seen;
    std::vector<qint64> result;
    for (qint64 id : from) {
        if (!present.contains(id) && seen.insert(id).second)
            result.push_back(id);
    }
    return result;
}

} // namespace

VectorIndexIntegrityService::VectorIndexIntegrityService(IVectorIndexService& vectorIndex, IPhotoRepository& photos)
    : vectorIndex_(vectorIndex), photos_(photos)
{
}

QCoro::Task<VectorIndexIntegrityReport> VectorIndexIntegrityService::checkIntegrity()
{
    try {
        const std::vector<qint64> indexedInDatabase = co_await photos_.getIndexedPhotoIds();
        // Copied in one step after the database answered, so later additions do not matter.
        const std::vector<qint64> inIndex = vectorIndex_.indexedPhotoIds();

        VectorIndexIntegrityReport report;
        // The counts are plain list sizes, so a repeated id counts each time here but appears once
        // in the difference lists.
        report.sqliteCount = int(indexedInDatabase.size());
        report.vecCount = int(inIndex.size());
        report.missingVecs = missingFrom(indexedInDatabase, inIndex);
        report.orphanVecs = missingFrom(inIndex, indexedInDatabase);
        if (!report.missingVecs.empty())
            report.issues << QStringLiteral("Found %1 photos in SQLite missing from vector index.")
                                 .arg(report.missingVecs.size());
        if (!report.orphanVecs.empty())
            report.issues << QStringLiteral("Found %1 orphan vectors in vector index not present in SQLite.")
                                 .arg(report.orphanVecs.size());
        report.healthy = report.issues.isEmpty();

        if (report.healthy) {
            AppLogger::info(
                QStringLiteral("Vector index integrity check passed: HEALTHY (%1 vectors)").arg(report.vecCount), tag);
        } else {
            AppLogger::warning(QStringLiteral("Vector index integrity issues detected: [%1]")
                                   .arg(report.issues.join(QStringLiteral(", "))),
                               tag);
        }
        co_return report;
    } catch (...) {
        const auto error = std::current_exception();
        AppLogger::severe(QStringLiteral("Failed to perform vector index integrity check"), error,
                          stackTraceOf(error), tag);
        // Built afresh, so that no half-filled differences from the try block get out. The vector
        // count is taken from the index directly, without repeating the database query.
        VectorIndexIntegrityReport report;
        report.vecCount = int(vectorIndex_.indexedPhotoIds().size());
        report.issues << QStringLiteral("Exception during vector index check: %1").arg(errorText(error));
        co_return report;
    }
}

} // namespace kavren
