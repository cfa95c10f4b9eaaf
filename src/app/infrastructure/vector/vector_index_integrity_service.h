#pragma once

#include "domain/entities/vector_index_integrity_report.h"

#include <QCoro/QCoroTask>

namespace kavren {

class IPhotoRepository;
class IVectorIndexService;

// Compares the photos the database marks INDEXED with the photo ids held by the vector index
// and reports both differences. It changes nothing and never fails: a failure becomes an
// unhealthy report with empty difference lists, so nothing gets repaired on its account.
class VectorIndexIntegrityService {
public:
    VectorIndexIntegrityService(IVectorIndexService& vectorIndex, IPhotoRepository& photos);

    QCoro::Task<VectorIndexIntegrityReport> checkIntegrity();

private:
    IVectorIndexService& vectorIndex_;
    IPhotoRepository& photos_;
};

} // namespace kavren
