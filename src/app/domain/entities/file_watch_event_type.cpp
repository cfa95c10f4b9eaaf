#include "domain/entities/file_watch_event_type.h"

namespace kavren {

QString fileWatchEventTypeName(FileWatchEventType type)
{
    switch (type) {
    case FileWatchEventType::created: return QStringLiteral("created");
    case FileWatchEventType::modified: return QStringLiteral("modified");
    case FileWatchEventType::deleted: return QStringLiteral("deleted");
    case FileWatchEventType::moved: return QStringLiteral("moved");
    }
    return QStringLiteral("created");
}

QString toString(FileWatchEventType type)
{
    return QStringLiteral("FileWatchEventType.") + fileWatchEventTypeName(type);
}

} // namespace kavren
