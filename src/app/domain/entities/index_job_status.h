#pragma once

#include <QString>

namespace kavren {

// State of an index_jobs row; the system only reads RUNNING and writes CANCELLED.
enum class IndexJobStatus { running, cancelled };

inline QString indexJobStatusName(IndexJobStatus status)
{
    return status == IndexJobStatus::running ? QStringLiteral("running") : QStringLiteral("cancelled");
}
inline QString toDbString(IndexJobStatus status) { return indexJobStatusName(status).toUpper(); }
inline QString toString(IndexJobStatus status)
{
    return QStringLiteral("IndexJobStatus.") + indexJobStatusName(status);
}

} // namespace kavren
