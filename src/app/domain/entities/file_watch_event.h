#pragma once

#include "domain/entities/file_watch_event_type.h"

#include <QMetaType>
#include <QString>

#include <optional>

namespace kavren {

// One settled change to a supported image file under a watched root.
struct FileWatchEvent {
    FileWatchEventType type = FileWatchEventType::created;
    QString path;                // absolute, normalised; for a move the old path
    std::optional<QString> dest; // the new path of a move
    qint64 rootId = 0;

    // "FileWatchEvent(FileWatchEventType.moved, path: …, dest: …, rootId: …)"; no dest is "null".
    QString toString() const;

    friend bool operator==(const FileWatchEvent&, const FileWatchEvent&) = default;
};

} // namespace kavren

Q_DECLARE_METATYPE(kavren::FileWatchEvent)
