#pragma once

#include <QString>

namespace kavren {

// What the start-up recovery found and mended.
struct StartupRecoveryReport {
    bool dbOk = false;             // the database check was healthy, or its repair removed rows
    int repaired = 0;              // rows removed by the database repair
    int recoveredJobs = 0;         // photos moved from PROCESSING back to QUEUED
    int missingVecsRecovered = 0;  // INDEXED photos re-queued for lack of a vector
    int orphanVecsRemoved = 0;     // vectors removed because no INDEXED photo has their id
    int unavailDrives = 0;         // photos set aside as TEMPORARILY_UNAVAILABLE
    int restoredDrives = 0;        // photos restored to INDEXED
    bool vecOk = false;            // the vector index check was healthy

    QString toString() const;
    bool operator==(const StartupRecoveryReport&) const = default;
};

} // namespace kavren
