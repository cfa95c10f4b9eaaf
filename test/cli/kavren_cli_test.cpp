#include "core/utils/app_paths.h"
#include "infrastructure/vector/vector_index_file_format.h"
#include "support/cli_environment.h"
#include "support/library_state.h"
#include "support/photographed_print.h"
#include "support/test_images.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kavren::test {
namespace {

// An archive of distinct 4:3 photos, one text file and one sub-folder.
class CliTest : public ::testing::Test {
protected:
    static constexpr int photoCount = 8;

    CliTest()
    {
        QDir().mkpath(archive() + QStringLiteral("/more"));
        for (int i = 0; i < photoCount; ++i)
            writeFile(archive() + (i % 2 ? "/more" : ""), QStringLiteral("photo%1.jpg").arg(i),
                      encodeImage(patternImage(400, 300, i + 1), "jpeg", 90));
        writeFile(archive(), QStringLiteral("notes.txt"), QByteArray("not a photo"));
    }

    QString archive() const { return home_.filePath(QStringLiteral("archive")); }
    QString photoPath(int i) const
    {
        return QDir::cleanPath(archive() + (i % 2 ? "/more" : "") + QStringLiteral("/photo%1.jpg").arg(i));
    }

    QJsonObject status() const
    {
        const CliResult result = cli.run({QStringLiteral("status"), QStringLiteral("--json")});
        EXPECT_EQ(result.exitCode, 0) << qPrintable(result.err);
        return QJsonDocument::fromJson(result.out.toUtf8()).object();
    }

    static QString logText()
    {
        QFile log(AppPaths::logFilePath());
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

    QTemporaryDir home_;
    CliEnvironment cli;
};

TEST_F(CliTest, IndexSearchStatusReconcileAndPurge)
{
    const CliResult indexed = cli.run({QStringLiteral("index"), archive()});
    ASSERT_EQ(indexed.exitCode, 0) << qPrintable(indexed.err);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^indexed 8 failed 0 total 8 seconds \\d+\\.\\d\n$"))
                    .match(indexed.out)
                    .hasMatch())
        << qPrintable(indexed.out);

    const QString print = writeFile(home_.path(), QStringLiteral("print.jpg"),
                                    photographedPrint(patternImage(400, 300, 4), 3)); // photo3
    const CliResult found = cli.run({QStringLiteral("search"), print});
    ASSERT_EQ(found.exitCode, 0) << qPrintable(found.err);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^MATCH 0\\.9\\d{3}|^MATCH 1\\.0000")).match(found.out).hasMatch())
        << qPrintable(found.out);
    EXPECT_TRUE(found.out.trimmed().endsWith(QLatin1Char(' ') + photoPath(3))) << qPrintable(found.out);

    const QString stranger = writeFile(home_.path(), QStringLiteral("stranger.jpg"),
                                       photographedPrint(patternImage(400, 300, 99), 4));
    EXPECT_EQ(cli.run({QStringLiteral("search"), stranger}).out, QStringLiteral("NO MATCH\n"));

    QJsonObject report = status();
    EXPECT_EQ(report["totalCount"].toInt(), photoCount);
    EXPECT_EQ(report["indexedCount"].toInt(), photoCount);
    EXPECT_EQ(report["discovered"].toInt(), 0);
    EXPECT_EQ(report["processing"].toInt(), 0);
    EXPECT_EQ(report["thumbnailCount"].toInt(), photoCount);
    EXPECT_EQ(report["modelName"].toString(), QStringLiteral("clip-vit-base-patch32"));
    const QString lastIndexed = report["lastIndexedAt"].toString();

    // A second run finds every photo unchanged.
    const CliResult again = cli.run({QStringLiteral("index"), archive()});
    ASSERT_EQ(again.exitCode, 0) << qPrintable(again.err);
    EXPECT_TRUE(again.out.startsWith(QStringLiteral("indexed 8 failed 0 total 8 ")));
    EXPECT_EQ(status()["lastIndexedAt"].toString(), lastIndexed);

    ASSERT_TRUE(QFile::remove(photoPath(2)));
    ASSERT_TRUE(QFile::remove(photoPath(5)));
    const CliResult reconciled = cli.run({QStringLiteral("reconcile")});
    ASSERT_EQ(reconciled.exitCode, 0) << qPrintable(reconciled.err);
    EXPECT_TRUE(reconciled.out.contains(QStringLiteral(" missing 0 "))); // start-up already marked them
    report = status();
    EXPECT_EQ(report["deletedCount"].toInt(), 2);
    EXPECT_EQ(report["indexedCount"].toInt(), photoCount - 2);

    const CliResult purged = cli.run({QStringLiteral("purge")});
    EXPECT_EQ(purged.out, QStringLiteral("purged 2\n"));
    report = status();
    EXPECT_EQ(report["deletedCount"].toInt(), 0);
    EXPECT_EQ(report["totalCount"].toInt(), photoCount - 2);
}

TEST_F(CliTest, UsageErrorsAndFailuresHaveTheirOwnExitStatus)
{
    struct Case {
        QStringList arguments;
        int exitCode;
    };
    const Case cases[] = {
        {{}, 1},
        {{"frobnicate"}, 1},
        {{"index"}, 1},
        {{"search"}, 1},
        {{"search", "x.jpg", "--rotate", "45"}, 1},
        {{"search", "x.jpg", "--crop", "0.5,0.1,0.2,0.9"}, 1},
        {{"status", "--yaml"}, 1},
        {{"--help"}, 0},
        {{"search", "/no/such/print.jpg"}, 2},
        {{"index", "/no/such/folder"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.arguments.join(' ')));
        const CliResult result = cli.run(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << qPrintable(result.err);
        if (c.exitCode != 0) {
            EXPECT_FALSE(result.err.isEmpty());
        }
    }
}

TEST_F(CliTest, SearchWithoutIndexedPhotosReportsTheControllersMessage)
{
    const QString print = writeFile(home_.path(), QStringLiteral("print.jpg"),
                                    photographedPrint(patternImage(400, 300, 4), 3));
    const CliResult result = cli.run({QStringLiteral("search"), print, QStringLiteral("--rotate"), QStringLiteral("90")});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.err.contains(QStringLiteral("No photos have been indexed with visual embeddings yet.")))
        << qPrintable(result.err);
    EXPECT_TRUE(result.out.isEmpty());
}

// Damaged index files are reported at start-up and left exactly as they were.
TEST_F(CliTest, ADamagedIndexFileIsReportedAndLeftUntouched)
{
    ASSERT_EQ(cli.run({QStringLiteral("index"), archive()}).exitCode, 0);
    QFile file(AppPaths::vectorIndexPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray good = file.readAll();
    file.close();

    auto withWord = [&](int offset, quint32 value) {
        QByteArray bytes = good;
        std::memcpy(bytes.data() + offset, &value, sizeof value);
        return bytes;
    };
    const std::pair<const char*, QByteArray> damages[] = {
        {"truncated", good.left(good.size() / 2)},
        {"wrong magic", withWord(0, 0x12345678)},
        {"wrong version", withWord(4, VectorIndexFileFormat::version + 1)},
    };
    for (const auto& [what, bytes] : damages) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();

        const CliResult result = cli.run({QStringLiteral("status")});
        EXPECT_EQ(result.exitCode, 2);
        const QString log = logText();
        EXPECT_TRUE(log.contains(QStringLiteral("Fatal error during service locator setup")));
        EXPECT_TRUE(log.contains(QStringLiteral("Could not load vector index")));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), bytes);
        file.close();
    }
}

// A library folder that is gone between two starts (an unplugged drive) and back at the next one.
TEST_F(CliTest, ARootFolderAwayAndBackRoundTripsItsPhotos)
{
    ASSERT_EQ(cli.run({QStringLiteral("index"), archive()}).exitCode, 0);
    const LibraryState before = readLibraryState();
    ASSERT_EQ(before.indexed, photoCount);

    const QString away = home_.filePath(QStringLiteral("unplugged"));
    ASSERT_TRUE(QDir().rename(archive(), away));
    QJsonObject report = status();
    EXPECT_EQ(report["indexedCount"].toInt(), 0);
    EXPECT_EQ(report["deletedCount"].toInt(), 0);
    EXPECT_TRUE(logText().contains(QStringLiteral("marked TEMPORARILY_UNAVAILABLE")));

    ASSERT_TRUE(QDir().rename(away, archive()));
    report = status();
    EXPECT_EQ(report["indexedCount"].toInt(), photoCount);
    const LibraryState after = readLibraryState();
    EXPECT_TRUE(after.agrees());
    EXPECT_EQ(after.indexedWithKey, before.indexedWithKey);
}

} // namespace
} // namespace kavren::test
