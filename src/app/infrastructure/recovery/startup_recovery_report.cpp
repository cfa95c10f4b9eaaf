/*
 * Renders the report as one line of text, with the fields in the order of their declaration.
 */
#include "infrastructure/recovery/startup_recovery_report.h"

namespace kavren {

QString StartupRecoveryReport::toString() const
{
    const auto text = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
    // Each arg call replaces the lowest-numbered marker left, so the calls must keep the order of
    // the names.
    return QStringLiteral("StartupRecoveryReport(dbOk=%1, repaired=%2, recoveredJobs=%3, missingVecsRecovered=%4, "
                          "orphanVecsRemoved=%5, unavailDrives=%6, restoredDrives=%7, vecOk=%8)")
        .arg(text(dbOk))
        .arg(repaired)
        .arg(recoveredJobs)
        .arg(missingVecsRecovered)
        .arg(orphanVecsRemoved)
        .arg(unavailDrives)
        .arg(restoredDrives)
        .arg(text(vecOk));
}

} // namespace kavren
