#pragma once

#include <QMetaType>
#include <QString>

#include <optional>

namespace kavren {

// One change as the platform's watch facility reports it, before any filtering or settling.
struct RawFileSystemEvent {
    enum class Kind { created, modified, deleted, moved };

    Kind kind = Kind::created;
    QString path;
    std::optional<QString> dest; // the new path of a move
    bool isDirectory = false;

    friend bool operator==(const RawFileSystemEvent&, const RawFileSystemEvent&) = default;
};

} // namespace kavren

Q_DECLARE_METATYPE(kavren::RawFileSystemEvent)
