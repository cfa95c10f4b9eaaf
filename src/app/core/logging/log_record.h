#pragma once

#include <QString>

#include <chrono>
#include <optional>

namespace kavren {

enum class LogLevel { info = 800, warning = 900, severe = 1000 };

QString logLevelName(LogLevel level);

struct LogRecord {
    std::chrono::system_clock::time_point time;
    LogLevel level = LogLevel::info;
    QString tag;
    QString message;
    std::optional<QString> error;      // the error's text form
    std::optional<QString> stackTrace;
};

// The record's own line: "[time] [LEVEL  ] [Tag            ] message".
QString formatRecordLine(const LogRecord& record);

// The lines a record puts in the log file, in file order: error, stack trace, then the record.
QStringList formatRecordLines(const LogRecord& record);

} // namespace kavren
