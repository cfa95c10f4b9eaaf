#pragma once

#include <QDateTime>

namespace kavren {

// Stored times are integer milliseconds since the Unix epoch, rounded toward negative infinity;
// held in local time.
inline qint64 toEpochMillis(const QDateTime& time) { return time.toMSecsSinceEpoch(); }
inline QDateTime fromEpochMillis(qint64 millis) { return QDateTime::fromMSecsSinceEpoch(millis); }
inline qint64 nowMillis() { return QDateTime::currentMSecsSinceEpoch(); }

} // namespace kavren
