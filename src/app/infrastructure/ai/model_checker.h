#pragma once

#include "domain/entities/model_check_report.h"

#include <QCoro/QCoroTask>

namespace kavren {

// Tells whether a model file can serve as the image model before it is put where the program looks:
// the runtime loads it, its first input takes [1, 3, 224, 224] floats, its first output gives rows of
// 512 floats ([B, 512] or [B, N, 512]), and a run on two generated pictures gives two different
// vectors of 512 finite values. Never raises: a file that is not a model is a failed check.
class ModelChecker {
public:
    // Reads and tries the model on a worker thread.
    static QCoro::Task<ModelCheckReport> check(QString path);
    // The same on the calling thread.
    static ModelCheckReport checkNow(const QString& path);
};

} // namespace kavren
