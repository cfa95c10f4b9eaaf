/*
 * Feeds raw file events into the debouncer and checks what it publishes once a path has been quiet
 * for a while. Events of one path merge into at most one, and apart from deletions the file must
 * then pass a readiness check, which is repeated a limited number of times. The tests replace that
 * check with scripted ones to control its answers and timing, so most paths here need not exist on
 * disk; the last test tries the real check.
 */
#include "infrastructure/watcher/file_event_debouncer.h"

#include "event_recorder.h"
#include "support/log_capture.h"

#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>

using namespace kavren;
using namespace std::chrono_literals;
using kavren::test::EventRecorder;
using kavren::test::LogCapture;
using kavren::test::runEventLoopFor;
using Type = FileWatchEventType;

namespace {

FileWatchEvent event(Type type, const QString& path, std::optional<QString> dest = std::nullopt)
{
    return {type, path, std::move(dest), 1};
}

// A readiness check that answers from a table (ready unless told otherwise) and counts its calls.
struct ScriptedReadiness {
    std::map<QString, int> calls;
    std::map<QString, int> readyFromCall; // absent: ready at once; 0: never ready

    FileEventDebouncer::ReadinessCheck check()
    {
        // The closure points to this object, which therefore has to outlive the debouncer; the
        // tests declare it first.
        return [this](QString path) -> QCoro::Task<bool> {
            const int call = ++calls[path];
            const auto rule = readyFromCall.find(path);
            // With a rule of 3, calls 1 and 2 answer false and call 3 answers true; a rule of 0
            // fails on the first half of the condition at every call.
            co_return rule == readyFromCall.end() || (rule->second > 0 && call >= rule->second);
        };
    }
};

} // namespace

TEST(FileEventDebouncer, MergesTheEventsOfEachPathIntoOneSettledEvent)
{
    ScriptedReadiness readiness;
    FileEventDebouncer debouncer(readiness.check());
    EventRecorder recorder(&debouncer, &FileEventDebouncer::outputStream);

    // Each case lists the raw events of one path and the event they settle into, or none. Events
    // are grouped by source path: for e.jpg the move replaces the creation, while for g.jpg a
    // later modification of the source replaces the move.
    const struct {
        std::vector<FileWatchEvent> raw;
        std::optional<FileWatchEvent> settled;
    } cases[] = {
        {{event(Type::created, "/r/a.jpg"), event(Type::modified, "/r/a.jpg"), event(Type::modified, "/r/a.jpg")},
         event(Type::created, "/r/a.jpg")},
        {{event(Type::created, "/r/b.jpg"), event(Type::deleted, "/r/b.jpg")}, std::nullopt},
        {{event(Type::modified, "/r/c.jpg"), event(Type::deleted, "/r/c.jpg")}, event(Type::deleted, "/r/c.jpg")},
        {{event(Type::deleted, "/r/d.jpg"), event(Type::created, "/r/d.jpg")}, event(Type::created, "/r/d.jpg")},
        {{event(Type::created, "/r/e.jpg"), event(Type::moved, "/r/e.jpg", "/r/f.jpg")},
         event(Type::moved, "/r/e.jpg", "/r/f.jpg")},
        {{event(Type::moved, "/r/g.jpg", "/r/h.jpg"), event(Type::modified, "/r/g.jpg")},
         event(Type::modified, "/r/g.jpg")},
        {{event(Type::deleted, "/r/i.jpg")}, event(Type::deleted, "/r/i.jpg")},
        {{event(Type::created, "/r/j.jpg"), event(Type::deleted, "/r/j.jpg"), event(Type::created, "/r/j.jpg")},
         event(Type::created, "/r/j.jpg")},
    };
    std::vector<FileWatchEvent> expected;
    for (const auto& c : cases) {
        for (const FileWatchEvent& e : c.raw)
            debouncer.addEvent(e);
        if (c.settled)
            expected.push_back(*c.settled);
    }

    // Well inside the quiet period, so even the lone deletion of i.jpg may not have come out yet.
    runEventLoopFor(250ms);
    EXPECT_EQ(recorder.size(), 0u) << "nothing settles before the quiet period";
    // Eight cases give seven events, since b.jpg was created and deleted; the extra wait below
    // would reveal a late event for it.
    ASSERT_TRUE(recorder.waitForCount(expected.size()));
    runEventLoopFor(700ms);
    EXPECT_EQ(recorder.sorted(), EventRecorder::sortedEvents(expected));

    // Uses count, because operator[] would insert the path it is asked about.
    EXPECT_EQ(readiness.calls.count("/r/c.jpg") + readiness.calls.count("/r/i.jpg"), 0u)
        << "deletions need no readiness check";
    EXPECT_EQ(readiness.calls["/r/f.jpg"], 1) << "a move checks its destination";
    EXPECT_EQ(readiness.calls.count("/r/e.jpg"), 0u);
}

TEST(FileEventDebouncer, FileThatStaysUnreadableIsDeliveredAfterFiveRetriesWithAWarning)
{
    ScriptedReadiness readiness;
    readiness.readyFromCall = {{"/r/locked.jpg", 0}, {"/r/dest.jpg", 0}, {"/r/slow.jpg", 3}};
    FileEventDebouncer debouncer(readiness.check());
    EventRecorder recorder(&debouncer, &FileEventDebouncer::outputStream);
    LogCapture log;

    debouncer.addEvent(event(Type::created, "/r/locked.jpg"));
    debouncer.addEvent(event(Type::moved, "/r/src.jpg", "/r/dest.jpg"));
    debouncer.addEvent(event(Type::modified, "/r/slow.jpg"));

    ASSERT_TRUE(recorder.waitForCount(3));
    runEventLoopFor(700ms);
    EXPECT_EQ(recorder.sorted(), EventRecorder::sortedEvents({event(Type::created, "/r/locked.jpg"),
                                                              event(Type::moved, "/r/src.jpg", "/r/dest.jpg"),
                                                              event(Type::modified, "/r/slow.jpg")}));
    // One first check and five retries make 6 calls, after which the event is delivered although
    // the file is still not ready. slow.jpg passes on its third check and so logs just two
    // retries.
    EXPECT_EQ(readiness.calls["/r/locked.jpg"], 6);
    EXPECT_EQ(readiness.calls["/r/dest.jpg"], 6);
    EXPECT_EQ(readiness.calls["/r/slow.jpg"], 3);

    // No expected line mentions dest.jpg: the move goes through the same six checks, but its
    // retries and its final delivery are not logged.
    QStringList expectedLines;
    for (int retry = 1; retry <= 5; ++retry)
        expectedLines << QString("File /r/locked.jpg is still locked/busy. Retry %1/5").arg(retry);
    expectedLines << "File /r/slow.jpg is still locked/busy. Retry 1/5"
                  << "File /r/slow.jpg is still locked/busy. Retry 2/5";
    QStringList infoLines = log.messages(LogLevel::info);
    // Retries of different paths interleave, so both lists are sorted before they are compared.
    infoLines.sort();
    expectedLines.sort();
    EXPECT_EQ(infoLines, expectedLines);
    EXPECT_EQ(log.messages(LogLevel::warning),
              QStringList{"File /r/locked.jpg reached max readiness retries. Proceeding anyway."});
    for (const LogRecord& record : log.records())
        EXPECT_EQ(record.tag, "Debouncer");
}

TEST(FileEventDebouncer, EventArrivingDuringTheReadinessCheckIsDeliveredNotLost)
{
    // The check needs the debouncer that is being constructed with it, hence a pointer that is
    // filled in afterwards; no check runs before the first event is added.
    FileEventDebouncer* target = nullptr;
    std::map<QString, int> calls;
    // While the first check of each path waits for the disk, the next raw event of that path arrives.
    const std::map<QString, FileWatchEvent> arriving = {
        {"/r/a.jpg", event(Type::modified, "/r/a.jpg")},
        {"/r/b.jpg", event(Type::deleted, "/r/b.jpg")},
        {"/r/c.jpg", event(Type::moved, "/r/c.jpg", "/r/d.jpg")},
    };
    FileEventDebouncer debouncer([&](QString path) -> QCoro::Task<bool> {
        // Limited to the first check of a path. The event that arrives leads to a further check,
        // and posting another one each time would keep the path from ever settling.
        if (++calls[path] == 1 && arriving.count(path)) {
            // The event arrives after 20 ms while the check sleeps for 150 ms, so it falls into
            // the middle of the wait. path is taken by value because it must survive that
            // suspension.
            QTimer::singleShot(20ms, target, [&, path] { target->addEvent(arriving.at(path)); });
            co_await QCoro::sleepFor(150ms);
        }
        co_return true;
    });
    target = &debouncer;
    EventRecorder recorder(&debouncer, &FileEventDebouncer::outputStream);

    debouncer.addEvent(event(Type::created, "/r/a.jpg"));
    debouncer.addEvent(event(Type::created, "/r/b.jpg"));
    debouncer.addEvent(event(Type::modified, "/r/c.jpg"));

    ASSERT_TRUE(recorder.waitForCount(2));
    runEventLoopFor(700ms);
    // The late events merge as they would in the quiet period: created and modified give created,
    // created and deleted give nothing, modified and moved give the move. Two events therefore
    // remain from three paths.
    EXPECT_EQ(recorder.sorted(), EventRecorder::sortedEvents({event(Type::created, "/r/a.jpg"),
                                                              event(Type::moved, "/r/c.jpg", "/r/d.jpg")}));
}

TEST(FileEventDebouncer, ReadinessMeansAnExistingFileThatOpensForReading)
{
    QTemporaryDir dir;
    QFile file(dir.path() + "/photo.jpg");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // A folder with an image name exists but is not a file, so existence alone must not count as
    // ready.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.jpg"));

    EXPECT_TRUE(FileEventDebouncer::checkFileReadiness(dir.path() + "/photo.jpg"));
    EXPECT_FALSE(FileEventDebouncer::checkFileReadiness(dir.path() + "/missing.jpg"));
    EXPECT_FALSE(FileEventDebouncer::checkFileReadiness(dir.path() + "/folder.jpg"));
}
