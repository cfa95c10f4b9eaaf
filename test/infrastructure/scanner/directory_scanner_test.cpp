/*
 * Scans real temporary folder trees and checks which image files the stream delivers and what gets
 * logged. The collect coroutine drains the stream, and scan blocks on it to hand the tests a plain
 * vector; the cancellation callback and the limit pass through both. A LogCapture has to exist
 * before the scan whose lines it checks, since those lines tell a finished, a cancelled and an
 * abandoned scan apart.
 */
#include "infrastructure/scanner/directory_scanner.h"

#include "domain/entities/image_file_types.h"
#include "support/log_capture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace kavren;
using kavren::test::LogCapture;

namespace {

void writeFile(const QString& path, const QByteArray& content)
{
    // Opening a file for writing does not create missing parent folders, so they are made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failed ASSERT returns from this helper only; the calling test is marked as failed but
    // carries on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

// Takes records until the stream ends or `limit` were taken.
QCoro::Task<std::vector<DiscoveredFile>> collect(QString root, std::function<bool()> isCancelled, int limit = -1)
{
    // Declared before the stream, so the scanner is destroyed after it and outlives the whole
    // iteration.
    DirectoryScanner scanner;
    std::vector<DiscoveredFile> files;
    auto stream = scanner.scanDirectory(root, std::move(isCancelled));
    for (auto it = co_await stream.begin(); it != stream.end(); co_await ++it) {
        files.push_back(*it);
        // Checked after the push, so a limit of 3 returns three records and a fourth is never
        // requested. The default of -1 never equals a size and so means no limit.
        if (static_cast<int>(files.size()) == limit)
            break;
    }
    co_return files;
}

std::vector<DiscoveredFile> scan(const QString& root, std::function<bool()> isCancelled = [] { return false; },
                                 int limit = -1)
{
    return QCoro::waitFor(collect(root, std::move(isCancelled), limit));
}

QSet<QString> namesOf(const std::vector<DiscoveredFile>& files)
{
    // A set makes the comparison independent of listing order, but it also merges duplicates;
    // check the vector's size where a file delivered twice matters.
    QSet<QString> names;
    for (const auto& f : files)
        names.insert(f.fileName);
    return names;
}

} // namespace

TEST(DirectoryScanner, SupportedExtensionIgnoresCaseAndNeedsADotInTheLastComponent)
{
    // Only the last suffix of the last path component counts: "/a.jpg/noext" has its dot in a
    // folder name, and "archive.jpg.zip" ends in ".zip".
    const std::pair<QString, bool> cases[] = {
        {"/a/IMG.JPG", true},   {"/a/b.TiFf", true},   {"/a/c.webp", true},  {"x.bmp", true},
        {"/a/d.jpeg", true},    {"/a/e.png", true},    {"/a/f.tif", true},   {"/a/notes.txt", false},
        {"/a/noext", false},    {"/a.jpg/noext", false}, {"/a/archive.jpg.zip", false}, {"", false},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(ImageFileTypes::isSupportedExtension(path), expected) << path.toStdString();
    EXPECT_EQ(ImageFileTypes::extensionOf("/a/IMG.JPG"), ".jpg");
}

TEST(DirectoryScanner, YieldsSupportedNonEmptyFilesOfTheWholeTree)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    writeFile(root + "/a.JPG", "12345");
    writeFile(root + "/b.txt", "text");
    writeFile(root + "/c.png", "");
    writeFile(root + "/sub/d.tiff", "tiff");
    LogCapture log;

    const auto files = scan(root);

    // b.txt drops out by its extension and c.png by its zero length, which leaves two of the four
    // files.
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(namesOf(files), (QSet<QString>{"a.JPG", "d.tiff"}));
    for (const auto& file : files) {
        const QFileInfo info(file.path);
        EXPECT_TRUE(info.isAbsolute());
        EXPECT_EQ(file.path, QDir::cleanPath(root + (file.fileName == "a.JPG" ? "/a.JPG" : "/sub/d.tiff")));
        EXPECT_EQ(file.size, info.size());
        EXPECT_EQ(file.modified, info.lastModified());
        // The extension is lowered and keeps its dot, while fileName keeps the case found on disk.
        EXPECT_EQ(file.extension, file.fileName == "a.JPG" ? ".jpg" : ".tiff");
    }
    EXPECT_EQ(log.messages(LogLevel::info),
              (QStringList{"Starting recursive scan of " + root + "...", "Completed scan of " + root}));
}

TEST(DirectoryScanner, NormalisesARelativeRootWithDotSegments)
{
    QTemporaryDir dir;
    writeFile(dir.path() + "/sub/x.bmp", "bmp");
    // The root is given relative to the working directory, yet the delivered path must come out
    // absolute and cleaned.
    const QString relative = QDir::current().relativeFilePath(dir.path() + "/sub/../sub/.");

    const auto files = scan(relative);

    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].path, QDir::cleanPath(dir.path() + "/sub/x.bmp"));
}

TEST(DirectoryScanner, MissingRootGivesAnEmptyStreamAndAWarning)
{
    QTemporaryDir dir;
    const QString missing = dir.path() + "/nowhere";
    LogCapture log;

    EXPECT_TRUE(scan(missing).empty());
    EXPECT_EQ(log.messages(LogLevel::warning), QStringList{"Directory does not exist: " + missing});
    // Neither the starting nor the completed line may appear for a root that does not exist.
    EXPECT_TRUE(log.messages(LogLevel::info).isEmpty());
}

TEST(DirectoryScanner, DoesNotFollowLinks)
{
    QTemporaryDir dir, outside;
    // The target files sit in a separate temporary folder, so foreign.jpg could turn up only by
    // way of linked_folder.
    writeFile(dir.path() + "/root/own.jpg", "x");
    writeFile(outside.path() + "/foreign.jpg", "x");
    ASSERT_TRUE(QFile::link(outside.path(), dir.path() + "/root/linked_folder"));
    // This link has a supported name and a target with content, so being a link is the only reason
    // left to leave it out.
    ASSERT_TRUE(QFile::link(outside.path() + "/foreign.jpg", dir.path() + "/root/linked.jpg"));

    EXPECT_EQ(namesOf(scan(dir.path() + "/root")), QSet<QString>{"own.jpg"});
}

TEST(DirectoryScanner, CancellationIsAskedAtEveryListedEntry)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    // With a folder and no file in the tree, the cancelled line can appear only if the callback is
    // asked for folders as well.
    QDir().mkpath(root + "/only_a_folder");
    LogCapture log;

    EXPECT_TRUE(scan(root, [] { return true; }).empty());
    EXPECT_EQ(log.messages(LogLevel::info), (QStringList{"Starting recursive scan of " + root + "...",
                                                         "Scan cancelled for " + root, "Completed scan of " + root}));
}

TEST(DirectoryScanner, StopsWhenCancelledMidwayOrWhenTheConsumerStops)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    // More files than one listing step holds, spread over nested folders.
    for (int i = 0; i < 1500; ++i)
        writeFile(QStringLiteral("%1/f%2/g%3/p%4.jpg").arg(root).arg(i % 7).arg(i % 3).arg(i), "jpg");

    EXPECT_EQ(scan(root).size(), 1500u);

    {
        LogCapture log;
        int asked = 0;
        int delivered = 0;
        DirectoryScanner scanner;
        // The callback lets 700 entries pass and cancels at the 701st. The tree has 7 outer and 21
        // inner folders, so when it is asked once per entry at least 672 files arrive, which fits
        // both bounds below.
        auto stream = scanner.scanDirectory(root, [&] { return ++asked > 700; });
        // Capturing by reference works because waitFor blocks until the coroutine ends, and the
        // temporary lambda lives until the end of this statement.
        QCoro::waitFor([&]() -> QCoro::Task<> {
            for (auto it = co_await stream.begin(); it != stream.end(); co_await ++it)
                ++delivered;
        }());
        EXPECT_LT(delivered, 700);
        EXPECT_GT(delivered, 600); // folders are entries too
        EXPECT_TRUE(log.contains("Scan cancelled for " + root));
        EXPECT_TRUE(log.contains("Completed scan of " + root));
    }
    {
        LogCapture log;
        EXPECT_EQ(scan(root, [] { return false; }, 3).size(), 3u);
        // Leaving the loop early destroys the stream before its end, so the completed line is
        // missing here, whereas a cancelled scan still logs it.
        EXPECT_FALSE(log.contains("Completed scan of " + root));
    }
}

TEST(DirectoryScanner, UnreadableFolderIsReportedAndSkipped)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    writeFile(root + "/open/a.jpg", "a");
    writeFile(root + "/locked/b.jpg", "b");
    writeFile(root + "/z.png", "z");
    QFile::setPermissions(root + "/locked", QFileDevice::Permissions());
    // Some users, such as root, can list a folder without any permissions. The probe detects that
    // and skips the test, after restoring the permissions.
    if (QDir(root + "/locked").isReadable() && !QDir(root + "/locked").entryList(QDir::Files).isEmpty()) {
        QFile::setPermissions(root + "/locked", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        GTEST_SKIP() << "this user reads folders whatever their permissions";
    }
    LogCapture log;

    const auto files = scan(root);

    // Restored before any check, because a failing ASSERT leaves the test at once and the
    // temporary folder could not be removed with an unreadable folder in it.
    QFile::setPermissions(root + "/locked", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(namesOf(files), (QSet<QString>{"a.jpg", "z.png"}));
    const QStringList warnings = log.messages(LogLevel::warning);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith("Access or I/O error during scan: ")) << warnings[0].toStdString();
    EXPECT_TRUE(warnings[0].contains("locked")) << warnings[0].toStdString();
    EXPECT_TRUE(log.contains("Completed scan of " + root));
}
