#pragma once

#include <QString>

namespace kavren {

// What happened to a watched file, in settled form.
enum class FileWatchEventType { created, modified, deleted, moved };

// The value's name, e.g. "moved".
QString fileWatchEventTypeName(FileWatchEventType type);
// The text form for logs, e.g. "FileWatchEventType.moved".
QString toString(FileWatchEventType type);

} // namespace kavren
