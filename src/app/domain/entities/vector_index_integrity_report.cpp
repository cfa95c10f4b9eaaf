#include "domain/entities/vector_index_integrity_report.h"

namespace kavren {

QString VectorIndexIntegrityReport::toString() const
{
    return QStringLiteral("VectorIndexIntegrityReport(healthy=%1, sqliteCount=%2, vecCount=%3, missingVecs=%4, "
                          "orphanVecs=%5, missingFiles=%6)")
        .arg(healthy ? QStringLiteral("true") : QStringLiteral("false"))
        .arg(sqliteCount)
        .arg(vecCount)
        .arg(missingVecs.size())
        .arg(orphanVecs.size())
        .arg(missingFiles.size());
}

} // namespace kavren
