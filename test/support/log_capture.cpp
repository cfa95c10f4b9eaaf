#include "support/log_capture.h"

namespace kavren::test {

LogCapture::LogCapture()
    : handle_(AppLogger::subscribe([this](const LogRecord& record) { records_.push_back(record); }))
{
}

LogCapture::~LogCapture() { AppLogger::unsubscribe(handle_); }

QStringList LogCapture::messages() const
{
    QStringList out;
    for (const auto& r : records_)
        out << r.message;
    return out;
}

QStringList LogCapture::messages(LogLevel level) const
{
    QStringList out;
    for (const auto& r : records_)
        if (r.level == level)
            out << r.message;
    return out;
}

bool LogCapture::contains(const QString& message) const { return count(message) > 0; }

int LogCapture::count(const QString& message) const
{
    return static_cast<int>(std::count_if(records_.begin(), records_.end(),
                                          [&](const LogRecord& r) { return r.message == message; }));
}

} // namespace kavren::test
