#include "core/errors/app_failure.h"
#include "core/errors/exceptions.h"
#include "core/logging/app_logger.h"
#include "core/logging/file_log_writer.h"
#include "support/log_capture.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kavren;
using namespace std::chrono;

namespace {

system_clock::time_point localTime(int y, int mo, int d, int h, int mi, int s, int ms, int us)
{
    const QDateTime dt(QDate(y, mo, d), QTime(h, mi, s, ms));
    return system_clock::time_point(milliseconds(dt.toMSecsSinceEpoch()) + microseconds(us));
}

QString readFile(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

} // namespace

TEST(LogRecordFormat, PadsLevelAndTagAndShowsMicrosecondsOnlyWhenPresent)
{
    struct Case {
        LogLevel level;
        QString tag;
        int micros;
        QString expected;
    };
    const Case cases[] = {
        {LogLevel::info, "DI", 0, "[2024-03-05T14:07:09.123] [INFO   ] [DI             ] msg"},
        {LogLevel::warning, "Main", 456, "[2024-03-05T14:07:09.123456] [WARNING] [Main           ] msg"},
        {LogLevel::severe, "DatabaseIntegri", 7, "[2024-03-05T14:07:09.123007] [SEVERE ] [DatabaseIntegri] msg"},
        {LogLevel::info, "DatabaseIntegrity", 0, "[2024-03-05T14:07:09.123] [INFO   ] [DatabaseIntegrity] msg"},
    };
    for (const auto& c : cases) {
        LogRecord r{localTime(2024, 3, 5, 14, 7, 9, 123, c.micros), c.level, c.tag, "msg", {}, {}};
        EXPECT_EQ(formatRecordLine(r), c.expected);
    }
}

TEST(LogRecordFormat, ErrorAndStackTraceLinesComeBeforeTheRecordLine)
{
    LogRecord r{localTime(2024, 1, 1, 0, 0, 0, 0, 0), LogLevel::warning, "T", "m", QString("boom"), {}};
    auto lines = formatRecordLines(r);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], "  ERROR: boom");
    EXPECT_TRUE(lines[1].endsWith("] m"));

    r.stackTrace = "#0 a\n#1 b";
    lines = formatRecordLines(r);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[1], "  STACKTRACE: #0 a\n#1 b");
}

TEST(AppFailure, TextFormWithAndWithoutCause)
{
    const DatabaseFailure bare("Database is not initialized. Call init() first.");
    EXPECT_EQ(bare.toString(), "AppFailure(null): Database is not initialized. Call init() first. ");

    const auto cause = std::make_exception_ptr(StateError("x"));
    const SettingsFailure wrapped("Failed to read setting \"k\"", cause, QString("trace"), QString("E1"));
    EXPECT_EQ(wrapped.toString(), "AppFailure(E1): Failed to read setting \"k\" (cause: Bad state: x)");
    EXPECT_EQ(wrapped.stackTrace(), QString("trace"));
    EXPECT_EQ(errorText(std::make_exception_ptr(wrapped)), wrapped.toString());
    EXPECT_EQ(errorText(std::make_exception_ptr(std::runtime_error("plain"))), "plain");
    EXPECT_EQ(FileNotFoundException("/x.jpg").toString(), "FileNotFoundException: /x.jpg does not exist.");
    EXPECT_EQ(GeneralException("bad").toString(), "Exception: bad");
}

TEST(AppLogger, RecordsCarryTheErrorTextAndInitLogsOnceToTheFirstPath)
{
    test::LogCapture capture;
    QTemporaryDir dir;
    const QString first = dir.filePath("logs/nested/harrowby.log");
    QCoro::waitFor(AppLogger::init(first));
    QCoro::waitFor(AppLogger::init(dir.filePath("second.log")));
    AppLogger::warning("careful", std::make_exception_ptr(StorageFailure("disk")), "VectorIndex");
    AppLogger::info("hello");
    AppLogger::flush();

    EXPECT_EQ(capture.count("AppLogger initialized. Outputting to console and " + first), 1);
    ASSERT_EQ(capture.records().size(), 3u);
    EXPECT_EQ(capture.records()[1].error, QString("AppFailure(null): disk "));
    EXPECT_EQ(capture.records()[2].tag, "App");

    const QStringList lines = readFile(first).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].contains("[INFO   ] [App            ] AppLogger initialized"));
    EXPECT_EQ(lines[1], "  ERROR: AppFailure(null): disk ");
    EXPECT_TRUE(lines[2].endsWith("[WARNING] [VectorIndex    ] careful"));
    EXPECT_FALSE(QFile::exists(dir.filePath("second.log")));
}

TEST(FileLogWriter, AppendsToExistingContentAndSurvivesAnUncreatableFolder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.log");
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("old\n");
    }
    {
        FileLogWriter writer(path);
        QCoro::waitFor(writer.init());
        writer.writeLine("new");
        writer.flush();
    }
    EXPECT_EQ(readFile(path), "old\nnew\n");

    // A file where the folder should be: opening fails, lines are dropped, nothing throws.
    FileLogWriter blocked(dir.filePath("a.log/sub/b.log"));
    QCoro::waitFor(blocked.init());
    blocked.writeLine("dropped");
    blocked.flush();
    EXPECT_FALSE(QFile::exists(dir.filePath("a.log/sub/b.log")));
}
