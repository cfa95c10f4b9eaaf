#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace kavren::bench {

// Fills the data folder of the current XDG_DATA_HOME with a library of `count` INDEXED photos whose
// files exist (tiny files in nested folders below `archive`) and a vector index holding a vector for
// each, so that start-up finds everything in agreement, as after a long-finished indexing run.
QCoro::Task<> writeIndexedLibrary(QString archive, int count);

} // namespace kavren::bench
