#pragma once

#include "infrastructure/image/verification_copy_store.h"

#include <QCoro/QCoroTask>

namespace kavren {

class IPhotoRepository;
struct RunControl;

// Gives the indexed photos of a library indexed before verification copies existed, or whose copy
// went missing, their copies: a walk over the INDEXED photos that reads each file lacking a
// current copy once, small and grey, on a worker. Obeys the run's pause and cancel and reports
// each file as the run's progress; searches go on meanwhile, reading originals where copies lack.
class VerificationCopyBackfill {
public:
    VerificationCopyBackfill(IPhotoRepository& photoRepository, const RunControl& control);

    // The number of copies made; stops early when the run is cancelled.
    QCoro::Task<int> run(VerificationCopyStore copies);

private:
    IPhotoRepository& photoRepository_;
    const RunControl& control_;
};

} // namespace kavren
