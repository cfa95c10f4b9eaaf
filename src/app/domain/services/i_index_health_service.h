#pragma once

#include "domain/entities/index_health_report.h"
#include "domain/entities/reconciliation_result.h"

#include <QCoro/QCoroTask>

namespace kavren {

// The maintenance questions: how healthy and how large the index is, which stored photos no longer
// match the files on disk, and dropping the rows of deleted files.
class IIndexHealthService {
public:
    virtual ~IIndexHealthService() = default;

    // Never raises: a failure gives the empty report.
    virtual QCoro::Task<IndexHealthReport> getHealthReport() = 0;
    // Errors inside the passes end them early; the counts reached so far are returned.
    virtual QCoro::Task<ReconciliationResult> reconcileLibrary() = 0;
    // The number of DELETED rows removed; raises the store's failure.
    virtual QCoro::Task<int> purgeDeletedRecords() = 0;
};

} // namespace kavren
