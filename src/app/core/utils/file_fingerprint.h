#pragma once

#include <QString>

namespace kavren {

// The first `length` hex digits of the SHA-256 of a file's content, read in blocks so a large model
// file is never held in memory whole; empty when the file cannot be read. Blocks the calling thread:
// run it on a worker.
QString fileFingerprint(const QString& path, int length = 12);

} // namespace kavren
