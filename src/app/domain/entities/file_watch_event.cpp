#include "domain/entities/file_watch_event.h"

namespace kavren {

QString FileWatchEvent::toString() const
{
    return QStringLiteral("FileWatchEvent(%1, path: %2, dest: %3, rootId: %4)")
        .arg(kavren::toString(type), path, dest.value_or(QStringLiteral("null")), QString::number(rootId));
}

} // namespace kavren
