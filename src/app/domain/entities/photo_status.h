#pragma once

#include <QString>

namespace kavren {

// Lifecycle state of a photo; the order matters for photoStatusFromString.
enum class PhotoStatus { discovered, queued, processing, indexed, failed, deleted, temporarilyUnavailable };

// The text stored in the status column, e.g. "TEMPORARILY_UNAVAILABLE".
QString toDbString(PhotoStatus status);
// The value's name, e.g. "temporarilyUnavailable".
QString photoStatusName(PhotoStatus status);
// The text form for logs, e.g. "PhotoStatus.queued".
QString toString(PhotoStatus status);
// Any letter case, with or without underscores; unknown texts give discovered.
PhotoStatus photoStatusFromString(const QString& text);

} // namespace kavren
