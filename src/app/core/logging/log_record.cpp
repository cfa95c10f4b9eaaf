#include "core/logging/log_record.h"

#include <QDateTime>
#include <QStringList>

namespace kavren {

QString logLevelName(LogLevel level)
{
    switch (level) {
    case LogLevel::info: return QStringLiteral("INFO");
    case LogLevel::warning: return QStringLiteral("WARNING");
    case LogLevel::severe: return QStringLiteral("SEVERE");
    }
    return QStringLiteral("INFO");
}

namespace {
QString formatTime(std::chrono::system_clock::time_point time)
{
    using namespace std::chrono;
    const auto micros = duration_cast<microseconds>(time.time_since_epoch()).count();
    const qint64 millis = micros >= 0 ? micros / 1000 : -((-micros + 999) / 1000);
    const qint64 microPart = micros - millis * 1000;
    QString text = QDateTime::fromMSecsSinceEpoch(millis).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (microPart != 0)
        text += QStringLiteral("%1").arg(microPart, 3, 10, QLatin1Char('0'));
    return text;
}
} // namespace

QString formatRecordLine(const LogRecord& record)
{
    return QStringLiteral("[%1] [%2] [%3] %4")
        .arg(formatTime(record.time), logLevelName(record.level).leftJustified(7),
             record.tag.leftJustified(15), record.message);
}

QStringList formatRecordLines(const LogRecord& record)
{
    QStringList lines;
    if (record.error)
        lines << QStringLiteral("  ERROR: ") + *record.error;
    if (record.stackTrace)
        lines << QStringLiteral("  STACKTRACE: ") + *record.stackTrace;
    lines << formatRecordLine(record);
    return lines;
}

} // namespace kavren
