#pragma once

#include <QString>
#include <QtGlobal>

namespace kavren::bench {

// Runs `find` over the files below root and gives how long it took, in nanoseconds. With status,
// it also reads each file's size and modification time, as a scan or a check of the files does.
qint64 findNs(const QString& root, bool status);

} // namespace kavren::bench
