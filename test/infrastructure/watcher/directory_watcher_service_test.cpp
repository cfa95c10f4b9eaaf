/*
 * Runs the directory watcher on real files in a temporary folder and compares the events it
 * publishes with an expected set. A test prepares a folder tree, attaches a recorder, starts
 * watching and then changes files; what exists before the start is the baseline and yields no
 * event. Raw changes reach the recorder after a quiet period, so the tests wait for the expected
 * number and then a little longer for surplus ones. The order of events is left out of the
 * comparison.
 */
#include "infrastructure/watcher/directory_watcher_service.h"

#include "event_recorder.h"
#include "infrastructure/platform/watch_limited_backend.h"
#include "support/log_capture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>


using namespace kavren;
using namespace std::chrono_literals;
using kavren::test::EventRecorder;
using kavren::test::LogCapture;
using kavren::test::runEventLoopFor;
using kavren::test::waitUntil;
using Type = FileWatchEventType;

namespace {

// Opens, writes and closes in one call, so each call looks like a finished save to the watcher.
// WriteOnly truncates an existing file, Append keeps its content. A failed ASSERT_TRUE leaves this
// helper but not the calling test.
void writeFile(const QString& path, const QByteArray& content = "data", QIODevice::OpenMode mode = QIODevice::WriteOnly)
{
    QFile file(path);
    ASSERT_TRUE(file.open(mode)) << path.toStdString();
    file.write(content);
}

LibraryRoot root(std::optional<qint64> id, const QString& path, bool enabled = true)
{
    LibraryRoot r;
    r.id = id;
    r.path = path;
    r.enabled = enabled;
    return r;
}

// The destination comes last here so that it can be omitted, while the event itself holds it
// before the root id.
FileWatchEvent event(Type type, const QString& path, qint64 rootId, std::optional<QString> dest = std::nullopt)
{
    return {type, path, std::move(dest), rootId};
}

// The watched folder lies one level below the temporary one, which leaves room beside it for
// folders that are outside the watch but on the same file system, so they can be renamed into it.
class DirectoryWatcherServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        base = dir.path();
        watched = base + "/photos";
        ASSERT_TRUE(QDir().mkpath(watched));
    }

    // Waits for the expected events, then a while longer to see that nothing else follows.
    void expectSettled(const EventRecorder& recorder, const std::vector<FileWatchEvent>& expected,
                       std::chrono::milliseconds timeout = 10s)
    {
        // A timeout is noted without ending the helper, so the comparison below still runs and
        // shows which events are absent.
        EXPECT_TRUE(recorder.waitForCount(expected.size(), timeout));
        runEventLoopFor(800ms);
        // The recorder is never emptied, so expected has to list everything published since it was
        // attached, not just the latest changes.
        EXPECT_EQ(recorder.sorted(), EventRecorder::sortedEvents(expected));
    }

    QTemporaryDir dir;
    QString base;
    QString watched;
};

} // namespace

TEST_F(DirectoryWatcherServiceTest, BurstsOfRealChangesSettleIntoOneEventPerImage)
{
    // These two files exist before watching starts, so the later deletion concerns files the
    // watcher's consumers may already know.
    writeFile(watched + "/edited.jpg");
    writeFile(watched + "/replaced.jpg");
    DirectoryWatcherService service;
    EventRecorder recorder(&service, &IDirectoryWatcherService::events);
    QCoro::waitFor(service.startWatching({root(1, watched)}));

    // One creation and two appends within the quiet period must come out as a single created
    // event.
    writeFile(watched + "/new.jpg", "a");
    writeFile(watched + "/new.jpg", "b", QIODevice::Append);
    writeFile(watched + "/new.jpg", "c", QIODevice::Append);
    // Created and removed before anything settles, so no event at all is expected for this file.
    writeFile(watched + "/flash.jpg");
    ASSERT_TRUE(QFile::remove(watched + "/flash.jpg"));
    writeFile(watched + "/edited.jpg", "more", QIODevice::Append);
    ASSERT_TRUE(QFile::remove(watched + "/edited.jpg"));
    // Deleted and written again under the same name: the pair settles as created, not as deleted
    // or modified.
    ASSERT_TRUE(QFile::remove(watched + "/replaced.jpg"));
    writeFile(watched + "/replaced.jpg", "new content");
    // Not an image, so it must leave no trace in the result.
    writeFile(watched + "/notes.txt");

    expectSettled(recorder, {event(Type::created, watched + "/new.jpg", 1),
                             event(Type::deleted, watched + "/edited.jpg", 1),
                             event(Type::created, watched + "/replaced.jpg", 1)});
}

TEST_F(DirectoryWatcherServiceTest, RenamesAndArrivingFoldersYieldOneEventPerImage)
{
    writeFile(watched + "/a.jpg");
    writeFile(watched + "/notes.txt");
    writeFile(watched + "/d.png");
    ASSERT_TRUE(QDir().mkpath(watched + "/album/inner"));
    writeFile(watched + "/album/x.jpg");
    writeFile(watched + "/album/inner/y.jpg");
    writeFile(watched + "/album/list.txt");
    ASSERT_TRUE(QDir().mkpath(base + "/elsewhere/arrived"));
    for (const char* name : {"1.jpg", "2.jpg", "3.jpg", "readme.txt"})
        writeFile(base + "/elsewhere/arrived/" + name);
    DirectoryWatcherService service;
    EventRecorder recorder(&service, &IDirectoryWatcherService::events);
    QCoro::waitFor(service.startWatching({root(4, watched)}));

    // The three renames cover image to image, other file to image and image to other file. Each is
    // expected as a move, so it is enough that one end of the rename is an image.
    ASSERT_TRUE(QFile::rename(watched + "/a.jpg", watched + "/b.jpg"));
    ASSERT_TRUE(QFile::rename(watched + "/notes.txt", watched + "/c.png"));
    ASSERT_TRUE(QFile::rename(watched + "/d.png", watched + "/d.txt"));
    // A copied folder: its files are written right after it appears, partly before it is watched.
    ASSERT_TRUE(QDir().mkdir(watched + "/copied"));
    for (const char* name : {"1.jpg", "2.jpg", "3.jpg", "readme.txt"})
        writeFile(watched + "/copied/" + name);
    // This folder comes from outside the watch, so there is no known source path and its three
    // images count as created. The album below is renamed inside the watch, so its images, nested
    // ones included, count as moved with both paths.
    ASSERT_TRUE(QDir().rename(base + "/elsewhere/arrived", watched + "/arrived"));
    ASSERT_TRUE(QDir().rename(watched + "/album", watched + "/album 2019"));

    std::vector<FileWatchEvent> expected = {
        event(Type::moved, watched + "/a.jpg", 4, watched + "/b.jpg"),
        event(Type::moved, watched + "/notes.txt", 4, watched + "/c.png"),
        event(Type::moved, watched + "/d.png", 4, watched + "/d.txt"),
        event(Type::moved, watched + "/album/x.jpg", 4, watched + "/album 2019/x.jpg"),
        event(Type::moved, watched + "/album/inner/y.jpg", 4, watched + "/album 2019/inner/y.jpg"),
    };
    // Three names in two folders add six created events to the five moves, eleven in all;
    // readme.txt and list.txt add none.
    for (const char* name : {"1.jpg", "2.jpg", "3.jpg"}) {
        expected.push_back(event(Type::created, watched + "/copied/" + name, 4));
        expected.push_back(event(Type::created, watched + "/arrived/" + name, 4));
    }
    expectSettled(recorder, expected);
}

TEST_F(DirectoryWatcherServiceTest, WatchedFoldersFollowTheEnabledRootsOfEachUpdate)
{
    const QString second = base + "/second";
    const QString missing = base + "/missing";
    ASSERT_TRUE(QDir().mkpath(second));
    DirectoryWatcherService service;
    EventRecorder recorder(&service, &IDirectoryWatcherService::events);
    LogCapture log;

    // One root is disabled and the other has no id, so neither qualifies and the update does not
    // switch watching on.
    QCoro::waitFor(service.updateRoots({root(1, watched, false), root(std::nullopt, second)}));
    EXPECT_FALSE(service.isWatching()) << "no enabled root with an id";

    // Of these four roots two are attached: the missing folder is logged and passed over, the
    // disabled one is left out. The trailing "/./" must be gone from the active path, or later
    // comparisons of the same folder would fail.
    QCoro::waitFor(service.startWatching(
        {root(1, watched), root(2, second + "/./"), root(3, missing), root(5, base + "/disabled", false)}));
    EXPECT_TRUE(service.isWatching());
    EXPECT_EQ(service.activePaths(), (QStringList{watched, second}));
    EXPECT_TRUE(log.contains("Watch directory does not exist: " + missing));
    EXPECT_TRUE(log.contains("Started watching folder: " + watched + " (rootId=1)"));
    EXPECT_TRUE(log.contains("Started watching folder: " + second + " (rootId=2)"));
    EXPECT_TRUE(log.contains("DirectoryWatcher started watching 2 root directories."));

    // Disabled, then dropped; a root kept under a new id reports that id.
    QCoro::waitFor(service.updateRoots({root(9, watched), root(2, second, false)}));
    EXPECT_TRUE(log.contains("Stopped watching removed/disabled path: " + second));
    EXPECT_EQ(service.activePaths(), QStringList{watched});
    writeFile(second + "/ignored.jpg");
    writeFile(watched + "/kept.jpg");
    // Waiting for this event first makes sure that pending.jpg is the one change still unsettled
    // when watching stops.
    EXPECT_TRUE(recorder.waitForCount(1));

    writeFile(watched + "/pending.jpg");
    // Long enough for the raw change to arrive, but shorter than the quiet period, so the event is
    // still pending at the stop. It must be delivered all the same, as the expected list below
    // shows.
    runEventLoopFor(100ms);
    QCoro::waitFor(service.stopWatching());
    EXPECT_FALSE(service.isWatching());
    EXPECT_TRUE(service.activePaths().isEmpty());
    EXPECT_TRUE(log.contains("DirectoryWatcher stopped."));
    expectSettled(recorder, {event(Type::created, watched + "/kept.jpg", 9),
                             event(Type::created, watched + "/pending.jpg", 9)});

    // Written while nothing is watched; the update that follows takes it as part of the baseline,
    // so it yields no event.
    writeFile(watched + "/unwatched.jpg");
    QCoro::waitFor(service.updateRoots({root(9, watched)}));
    EXPECT_TRUE(service.isWatching()) << "an update with an enabled root switches watching on";
    QCoro::waitFor(service.updateRoots({}));
    EXPECT_TRUE(log.contains("Stopped watching removed/disabled path: " + watched));
    // An empty update removes every path but does not end watching: the on/off state and the list
    // of active paths are separate, and stopWatching is what switches the state off.
    EXPECT_TRUE(service.isWatching());
    EXPECT_TRUE(service.activePaths().isEmpty());
    runEventLoopFor(700ms);
    EXPECT_EQ(recorder.size(), 2u);
}

TEST_F(DirectoryWatcherServiceTest, RootThatDisappearsIsLoggedOnceAndNeverTurnsIntoDeletions)
{
    ASSERT_TRUE(QDir().mkpath(watched + "/sub"));
    for (const char* name : {"/a.jpg", "/b.jpg", "/sub/c.jpg"})
        writeFile(watched + name);
    DirectoryWatcherService service;
    EventRecorder recorder(&service, &IDirectoryWatcherService::events);
    QCoro::waitFor(service.startWatching({root(1, watched)}));
    // Attached after the start, so the messages of a normal start do not mix with the warnings
    // counted below.
    LogCapture log;

    // As a drive that is unplugged: the folder is gone from where it was watched.
    ASSERT_TRUE(QDir().rename(watched, base + "/unplugged"));
    ASSERT_TRUE(waitUntil([&] { return !log.messages(LogLevel::warning).isEmpty(); }, 5s));
    // An inotify watch stays with a folder when it is renamed, so a watch left behind would still
    // report this file, under a path that no longer exists.
    writeFile(base + "/unplugged/later.jpg");
    runEventLoopFor(800ms);
    const QStringList warnings = log.messages(LogLevel::warning);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.front().startsWith("Filesystem watch error on " + watched + ": "));
    // Three images vanished from the watched path, yet no deletion may be published: consumers
    // would drop photos that are merely out of reach.
    EXPECT_EQ(recorder.size(), 0u);
    // The lost root must leave the active paths; otherwise the next update would take it for
    // already watched and not attach it again.
    EXPECT_TRUE(service.activePaths().isEmpty());

    // Back again: the next update watches it anew.
    ASSERT_TRUE(QDir().rename(base + "/unplugged", watched));
    QCoro::waitFor(service.updateRoots({root(1, watched)}));
    EXPECT_EQ(service.activePaths(), QStringList{watched});
    writeFile(watched + "/sub/d.jpg");
    // Only d.jpg is expected. The files that came back with the folder, later.jpg among them, are
    // baseline again, and the event from sub shows that subfolders are watched anew too.
    expectSettled(recorder, {event(Type::created, watched + "/sub/d.jpg", 1)});
}

TEST_F(DirectoryWatcherServiceTest, WatchLimitIsNamedWhileEveryOtherFolderStaysWatched)
{
    ASSERT_TRUE(QDir().mkpath(watched + "/full"));
    ASSERT_TRUE(QDir().mkpath(watched + "/fine"));
    const QString fullRoot = base + "/full root";
    ASSERT_TRUE(QDir().mkpath(fullRoot));
    // The backend refuses watches for the root "full root" and for the subfolder "full", which
    // gives the two cases below: a root that cannot be attached at all, and a root that loses one
    // branch.
    DirectoryWatcherService service(kavren::test::watchLimitedBackend("full"));
    EventRecorder recorder(&service, &IDirectoryWatcherService::events);
    LogCapture log;

    QCoro::waitFor(service.startWatching({root(1, fullRoot), root(2, watched)}));
    // A refused root is not active, whereas a refused subfolder leaves its root active with the
    // rest of its tree.
    EXPECT_EQ(service.activePaths(), QStringList{watched});
    const QStringList warnings = log.messages(LogLevel::warning);
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_TRUE(warnings[0].startsWith("Failed to attach watcher to " + fullRoot + ": "));
    EXPECT_TRUE(warnings[1].startsWith("Filesystem watch error on " + watched + ": "));
    EXPECT_TRUE(warnings[1].contains(watched + "/full"));
    // Both warnings must name the Linux setting that limits inotify watches per user, so that a
    // reader of the log knows what to raise.
    for (const QString& warning : warnings)
        EXPECT_TRUE(warning.contains("fs.inotify.max_user_watches"));

    writeFile(watched + "/fine/x.jpg");
    writeFile(watched + "/y.jpg");
    expectSettled(recorder, {event(Type::created, watched + "/fine/x.jpg", 2),
                             event(Type::created, watched + "/y.jpg", 2)});
}

TEST_F(DirectoryWatcherServiceTest, LargeBurstsSettleIntoExactlyTheRightEvents)
{
    constexpr int kFiles = 1000;
    constexpr int kRenamed = 500;
    constexpr int kDeleted = 250;
    // Pads the number with zeros to four digits: 7 becomes photo_0007.jpg.
    const auto name = [&](int i) { return watched + QString("/photo_%1.jpg").arg(i, 4, 10, QChar('0')); };
    const auto renamed = [&](int i) { return watched + QString("/renamed_%1.jpg").arg(i, 4, 10, QChar('0')); };
    DirectoryWatcherService service;
    EventRecorder recorder(&service, &IDirectoryWatcherService::events);
    QCoro::waitFor(service.startWatching({root(1, watched)}));

    std::vector<FileWatchEvent> expected;
    const QByteArray content(4096, 'x');
    for (int i = 0; i < kFiles; ++i) {
        writeFile(name(i), content);
        expected.push_back(event(Type::created, name(i), 1));
    }
    // The creations have to settle before the next changes begin. Otherwise a creation and a
    // rename of the same path could merge into one event and the totals would no longer hold.
    expectSettled(recorder, expected, 30s);

    std::vector<FileWatchEvent> changes;
    for (int i = 0; i < kRenamed; ++i) {
        ASSERT_TRUE(QFile::rename(name(i), renamed(i)));
        changes.push_back(event(Type::moved, name(i), 1, renamed(i)));
    }
    // Covers 500 to 749, the files just after the renamed ones, so no file is both renamed and
    // deleted; 750 to 999 stay untouched.
    for (int i = kRenamed; i < kRenamed + kDeleted; ++i) {
        ASSERT_TRUE(QFile::remove(name(i)));
        changes.push_back(event(Type::deleted, name(i), 1));
    }
    // The recorder still holds the first thousand events, so the new ones are added to them: 1000
    // created, 500 moved and 250 deleted make 1750.
    expected.insert(expected.end(), changes.begin(), changes.end());
    expectSettled(recorder, expected, 30s);
}
