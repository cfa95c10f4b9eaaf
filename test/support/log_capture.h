#pragma once

#include "core/logging/app_logger.h"

#include <QStringList>

#include <vector>

namespace kavren::test {

// Collects every log record made while it exists.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogRecord>& records() const { return records_; }
    QStringList messages() const;
    QStringList messages(LogLevel level) const;
    bool contains(const QString& message) const;
    int count(const QString& message) const;
    void clear() { records_.clear(); }

private:
    std::vector<LogRecord> records_;
    int handle_;
};

} // namespace kavren::test
