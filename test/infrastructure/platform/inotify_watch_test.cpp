#include "infrastructure/platform/inotify_watch_backend.h"

#include "support/wait_until.h"
#include "watch_limited_backend.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace kavren;
using namespace std::chrono_literals;
using kavren::test::runEventLoopFor;
using kavren::test::waitUntil;
using Kind = RawFileSystemEvent::Kind;

namespace {

void writeFile(const QString& path, const QByteArray& content = "data")
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

// Everything one watch reports.
struct Recorder {
    std::vector<RawFileSystemEvent> events;
    QStringList failures;
    QStringList losses;

    explicit Recorder(FileSystemWatch& watch)
    {
        QObject::connect(&watch, &FileSystemWatch::changed, [this](const RawFileSystemEvent& e) { events.push_back(e); });
        QObject::connect(&watch, &FileSystemWatch::failed,
                         [this](const std::exception_ptr& e) { failures << errorOf(e); });
        QObject::connect(&watch, &FileSystemWatch::rootLost,
                         [this](const std::exception_ptr& e) { losses << errorOf(e); });
    }
    static QString errorOf(const std::exception_ptr& error)
    {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
    }
    bool has(const RawFileSystemEvent& event) const
    {
        return std::find(events.begin(), events.end(), event) != events.end();
    }
    bool waitFor(const RawFileSystemEvent& event) const
    {
        return waitUntil([&] { return has(event); }, 5s);
    }
    bool mentions(const QString& text) const
    {
        return std::any_of(events.begin(), events.end(), [&](const RawFileSystemEvent& e) {
            return e.path.contains(text) || e.dest.value_or(QString()).contains(text);
        });
    }
    qsizetype indexOf(const RawFileSystemEvent& event) const
    {
        return std::find(events.begin(), events.end(), event) - events.begin();
    }
};

RawFileSystemEvent raw(Kind kind, const QString& path, bool isDirectory = false,
                       std::optional<QString> dest = std::nullopt)
{
    return {kind, path, std::move(dest), isDirectory};
}

class InotifyWatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = dir.path() + "/root";
        outside = dir.path() + "/outside";
        ASSERT_TRUE(QDir().mkpath(root));
        ASSERT_TRUE(QDir().mkpath(outside));
    }

    QTemporaryDir dir;
    QString root;
    QString outside;
    InotifyWatchBackend backend;
};

} // namespace

TEST_F(InotifyWatchTest, ReportsKindPathAndFolderFlagOfEachChange)
{
    auto watch = backend.watch(root);
    Recorder recorder(*watch);
    watch->start();

    writeFile(root + "/a.jpg");
    ASSERT_TRUE(QFile::rename(root + "/a.jpg", root + "/b.jpg"));
    ASSERT_TRUE(QDir().mkdir(root + "/sub"));
    ASSERT_TRUE(QFile::remove(root + "/b.jpg"));

    ASSERT_TRUE(recorder.waitFor(raw(Kind::deleted, root + "/b.jpg")));
    const auto created = recorder.indexOf(raw(Kind::created, root + "/a.jpg"));
    const auto modified = recorder.indexOf(raw(Kind::modified, root + "/a.jpg"));
    const auto moved = recorder.indexOf(raw(Kind::moved, root + "/a.jpg", false, root + "/b.jpg"));
    const auto folder = recorder.indexOf(raw(Kind::created, root + "/sub", true));
    const auto deleted = recorder.indexOf(raw(Kind::deleted, root + "/b.jpg"));
    const auto size = static_cast<qsizetype>(recorder.events.size());
    ASSERT_LT(created, size);
    ASSERT_LT(modified, size);
    ASSERT_LT(moved, size);
    ASSERT_LT(folder, size);
    EXPECT_TRUE(created < modified && modified < moved && moved < folder && folder < deleted);
    EXPECT_FALSE(recorder.has(raw(Kind::deleted, root + "/a.jpg"))) << "a rename is one move";
    EXPECT_TRUE(recorder.failures.isEmpty());
}

TEST_F(InotifyWatchTest, FoldersNewAndOldAreWatchedUnderTheirCurrentPath)
{
    ASSERT_TRUE(QDir().mkpath(root + "/existing/inner"));
    ASSERT_TRUE(QDir().mkpath(root + "/.hidden/inner"));
    // A linked folder is not followed: its files are not part of the tree.
    const QTemporaryDir outside;
    ASSERT_TRUE(QFile::link(outside.path(), root + "/link"));
    auto watch = backend.watch(root);
    Recorder recorder(*watch);
    watch->start();

    writeFile(outside.path() + "/z.jpg");
    writeFile(root + "/.hidden/inner/h.jpg");
    EXPECT_TRUE(recorder.waitFor(raw(Kind::created, root + "/.hidden/inner/h.jpg")));
    writeFile(root + "/existing/inner/w.jpg");
    EXPECT_TRUE(recorder.waitFor(raw(Kind::created, root + "/existing/inner/w.jpg")));
    EXPECT_FALSE(recorder.mentions("z.jpg"));

    // Levels made faster than their watches can be added are found by walking the new folder.
    ASSERT_TRUE(QDir().mkpath(root + "/new/deep/deeper"));
    ASSERT_TRUE(recorder.waitFor(raw(Kind::created, root + "/new", true)));
    writeFile(root + "/new/deep/deeper/x.jpg");
    EXPECT_TRUE(recorder.waitFor(raw(Kind::created, root + "/new/deep/deeper/x.jpg")));

    ASSERT_TRUE(QDir().rename(root + "/new", root + "/renamed"));
    EXPECT_TRUE(recorder.waitFor(raw(Kind::moved, root + "/new", true, root + "/renamed")));
    writeFile(root + "/renamed/deep/y.jpg");
    EXPECT_TRUE(recorder.waitFor(raw(Kind::created, root + "/renamed/deep/y.jpg")));
    EXPECT_FALSE(recorder.mentions("/new/deep/y.jpg"));
}

TEST_F(InotifyWatchTest, MovesAcrossTheTreeBorderAreCreationsAndDeletions)
{
    writeFile(outside + "/in.jpg");
    writeFile(root + "/out.jpg");
    ASSERT_TRUE(QDir().mkpath(root + "/leaving"));
    ASSERT_TRUE(QDir().mkpath(outside + "/album"));
    writeFile(outside + "/album/p.jpg");
    auto watch = backend.watch(root);
    Recorder recorder(*watch);
    watch->start();

    ASSERT_TRUE(QFile::rename(outside + "/in.jpg", root + "/in.jpg"));
    ASSERT_TRUE(QFile::rename(root + "/out.jpg", outside + "/out.jpg"));
    ASSERT_TRUE(QDir().rename(root + "/leaving", outside + "/leaving"));
    ASSERT_TRUE(QDir().rename(outside + "/album", root + "/album"));

    EXPECT_TRUE(recorder.waitFor(raw(Kind::created, root + "/in.jpg")));
    EXPECT_TRUE(recorder.waitFor(raw(Kind::deleted, root + "/out.jpg")));
    EXPECT_TRUE(recorder.waitFor(raw(Kind::deleted, root + "/leaving", true)));
    EXPECT_TRUE(recorder.waitFor(raw(Kind::created, root + "/album", true)));

    // The folder that arrived is watched; the one that left is not any more.
    writeFile(outside + "/leaving/later.jpg");
    writeFile(root + "/album/q.jpg");
    EXPECT_TRUE(recorder.waitFor(raw(Kind::created, root + "/album/q.jpg")));
    runEventLoopFor(300ms);
    EXPECT_FALSE(recorder.mentions("later.jpg"));
    EXPECT_FALSE(recorder.mentions("/outside/"));
    EXPECT_TRUE(std::none_of(recorder.events.begin(), recorder.events.end(),
                             [](const RawFileSystemEvent& e) { return e.kind == Kind::moved; }));
}

TEST_F(InotifyWatchTest, RootThatGoesAwayIsReportedOnceWithoutDeletions)
{
    const struct {
        const char* name;
        bool withPhotos;
        std::function<bool(const QString& folder, const QString& elsewhere)> takeAway;
    } cases[] = {
        {"renamed", true, [](const QString& f, const QString& e) { return QDir().rename(f, e); }},
        {"removed", false, [](const QString& f, const QString&) { return QDir().rmdir(f); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = dir.path() + "/" + c.name;
        const QString elsewhere = outside + "/" + c.name;
        ASSERT_TRUE(QDir().mkpath(folder));
        if (c.withPhotos) {
            ASSERT_TRUE(QDir().mkpath(folder + "/sub"));
            writeFile(folder + "/a.jpg");
            writeFile(folder + "/sub/b.jpg");
        }
        auto watch = backend.watch(folder);
        Recorder recorder(*watch);
        watch->start();

        ASSERT_TRUE(c.takeAway(folder, elsewhere));
        ASSERT_TRUE(waitUntil([&] { return !recorder.losses.isEmpty(); }, 5s));
        EXPECT_TRUE(recorder.losses.front().contains(folder));

        ASSERT_TRUE(QDir().mkpath(elsewhere + "/sub"));
        writeFile(elsewhere + "/sub/c.jpg");
        runEventLoopFor(300ms);
        EXPECT_EQ(recorder.losses.size(), 1);
        EXPECT_TRUE(recorder.events.empty());
    }
}

TEST_F(InotifyWatchTest, WatchLimitNamesTheFolderAndTheSettingWhileOtherFoldersStayWatched)
{
    const auto limited = kavren::test::watchLimitedBackend("full");
    ASSERT_TRUE(QDir().mkpath(root + "/full"));
    ASSERT_TRUE(QDir().mkpath(root + "/fine"));
    auto watch = limited->watch(root);
    Recorder recorder(*watch);
    watch->start();

    ASSERT_EQ(recorder.failures.size(), 1);
    EXPECT_TRUE(recorder.failures.front().contains(root + "/full"));
    EXPECT_TRUE(recorder.failures.front().contains("fs.inotify.max_user_watches"));

    ASSERT_TRUE(QDir().mkdir(root + "/full2"));
    EXPECT_TRUE(waitUntil([&] { return recorder.failures.size() == 2; }, 5s));
    EXPECT_TRUE(recorder.failures.back().contains(root + "/full2"));

    writeFile(root + "/fine/x.jpg");
    EXPECT_TRUE(recorder.waitFor(raw(Kind::created, root + "/fine/x.jpg")));
    EXPECT_TRUE(recorder.losses.isEmpty());

    try {
        limited->watch(dir.path() + "/fullroot");
        ADD_FAILURE() << "a root over the limit cannot be watched";
    } catch (const std::exception& e) {
        EXPECT_TRUE(QString(e.what()).contains("fs.inotify.max_user_watches"));
    }
    EXPECT_THROW(backend.watch(dir.path() + "/missing"), std::exception);
}

TEST_F(InotifyWatchTest, QueueOverflowIsReportedAndWatchingGoesOn)
{
    QFile limitFile("/proc/sys/fs/inotify/max_queued_events");
    ASSERT_TRUE(limitFile.open(QIODevice::ReadOnly));
    const int limit = limitFile.readAll().trimmed().toInt();
    auto watch = backend.watch(root);
    Recorder recorder(*watch);
    watch->start();

    // Writes to two files in turn are never merged by the kernel, so the queue fills up.
    QFile first(root + "/first.txt");
    QFile second(root + "/second.txt");
    ASSERT_TRUE(first.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    ASSERT_TRUE(second.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    for (int i = 0; i <= limit / 2; ++i) {
        first.write("x", 1);
        second.write("x", 1);
    }
    first.close();
    second.close();

    ASSERT_TRUE(waitUntil([&] { return !recorder.failures.isEmpty(); }, 10s));
    EXPECT_TRUE(recorder.failures.front().contains("overflowed"));
    EXPECT_TRUE(recorder.losses.isEmpty());
    writeFile(root + "/after.jpg");
    EXPECT_TRUE(recorder.waitFor(raw(Kind::created, root + "/after.jpg")));
}
