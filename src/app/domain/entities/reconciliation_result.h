#pragma once

#include <chrono>

namespace kavren {

// What one reconciliation of the stored photos with the files on disk did.
struct ReconciliationResult {
    int scanned = 0;     // photos examined, each counted once
    int missing = 0;     // set to DELETED
    int unavailable = 0; // set to TEMPORARILY_UNAVAILABLE
    int restored = 0;    // set back to INDEXED
    std::chrono::milliseconds duration{0};

    bool operator==(const ReconciliationResult&) const = default;
};

} // namespace kavren
