#include "core/utils/app_paths.h"
#include "core/utils/file_contents.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/database/sql_runner.h"
#include "infrastructure/vector/vector_index_file_format.h"
#include "support/cli_environment.h"
#include "support/library_state.h"
#include "support/loopback_http_server.h"
#include "support/photographed_print.h"
#include "support/test_images.h"
#include "support/wait_for.h"
#include "support/wait_until.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointF>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace kavren::test {
namespace {

// One "<rank> <confidence> <path>" line of a search with --top.
struct CandidateLine {
    QString confidence;
    QString path;
};

// The candidate lines ahead of the last line, checked for their shape: ranks 1, 2, … in order, distinct
// photos that exist, confidences that never rise.
std::vector<CandidateLine> candidateLines(const QStringList& lines)
{
    static const QRegularExpression shape(QStringLiteral("^(\\d+) ([01]\\.\\d{4}) (.+)$"));
    std::vector<CandidateLine> candidates;
    QStringList paths;
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const auto match = shape.match(lines[i]);
        EXPECT_TRUE(match.hasMatch()) << qPrintable(lines[i]);
        EXPECT_EQ(match.captured(1).toInt(), i + 1);
        candidates.push_back({match.captured(2), match.captured(3)});
        EXPECT_TRUE(QFileInfo(candidates.back().path).isFile()) << qPrintable(lines[i]);
        EXPECT_FALSE(paths.contains(candidates.back().path)) << qPrintable(lines[i]);
        paths << candidates.back().path;
        if (i > 0) {
            EXPECT_GE(candidates[i - 1].confidence.toDouble(), candidates[i].confidence.toDouble());
        }
    }
    return candidates;
}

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

    // Photos are processed offline: embedding them leaves nothing in the home or cache folder (the
    // runtime would keep a device id and queued usage events there).
    for (const QString& folder : {cli.homeFolder(), cli.cacheFolder()})
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{})
            << qPrintable(folder);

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
        {{"search", "x.jpg", "--top", "0"}, 1},
        {{"search", "x.jpg", "--top", "51"}, 1},
        {{"search", "x.jpg", "--top"}, 1},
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

TEST_F(CliTest, SearchListsTheNearestPhotosAsTextAndAsJson)
{
    ASSERT_EQ(cli.run({QStringLiteral("index"), archive()}).exitCode, 0);
    const QString print = writeFile(home_.path(), QStringLiteral("print.jpg"),
                                    photographedPrint(patternImage(400, 300, 4), 3)); // photo3
    const CliResult plain = cli.run({QStringLiteral("search"), print});
    const CliResult text = cli.run({QStringLiteral("search"), print, QStringLiteral("--top"), QStringLiteral("3")});
    ASSERT_EQ(text.exitCode, 0) << qPrintable(text.err);
    const QStringList lines = text.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << qPrintable(text.out);
    const auto candidates = candidateLines(lines);
    EXPECT_EQ(lines.last() + QLatin1Char('\n'), plain.out);
    EXPECT_EQ(candidates[0].path, photoPath(3));
    EXPECT_EQ(lines.last(), QStringLiteral("MATCH %1 %2").arg(candidates[0].confidence, candidates[0].path));

    const CliResult json = cli.run({QStringLiteral("search"), QStringLiteral("--json"), print, QStringLiteral("--top"),
                                    QStringLiteral("3")});
    ASSERT_EQ(json.exitCode, 0) << qPrintable(json.err);
    QJsonParseError error;
    const QJsonObject object = QJsonDocument::fromJson(json.out.toUtf8(), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << qPrintable(json.out);
    const auto fourDecimals = [](const QJsonValue& value) { return QString::number(value.toDouble(), 'f', 4); };
    EXPECT_EQ(object["image"].toString(), print);
    EXPECT_EQ(object["match"]["path"].toString(), candidates[0].path);
    EXPECT_EQ(fourDecimals(object["match"]["confidence"]), candidates[0].confidence);
    const QJsonArray listed = object["candidates"].toArray();
    ASSERT_EQ(listed.size(), 3);
    std::set<qint64> photoIds;
    for (qsizetype i = 0; i < listed.size(); ++i) {
        EXPECT_EQ(listed[i]["path"].toString(), candidates[i].path);
        EXPECT_EQ(fourDecimals(listed[i]["confidence"]), candidates[i].confidence);
        photoIds.insert(listed[i]["photoId"].toInteger());
    }
    EXPECT_EQ(photoIds.size(), 3u);
    EXPECT_GT(*photoIds.begin(), 0);
    const QJsonObject crop = object["crop"].toObject();
    EXPECT_TRUE(0.0 <= crop["left"].toDouble() && crop["left"].toDouble() < crop["right"].toDouble() &&
                crop["right"].toDouble() <= 1.0);
    EXPECT_TRUE(0.0 <= crop["top"].toDouble() && crop["top"].toDouble() < crop["bottom"].toDouble() &&
                crop["bottom"].toDouble() <= 1.0);
    EXPECT_EQ(object["rotation"].toInt(-1), 0);
    EXPECT_GT(object["searchMs"].toDouble(), 0.0);
}

TEST_F(CliTest, SearchJsonTellsTheCornersAndTheVerificationAndNoVerifySearchesThePlainWay)
{
    ASSERT_EQ(cli.run({QStringLiteral("index"), archive()}).exitCode, 0);
    const QString print = writeFile(home_.path(), QStringLiteral("print.jpg"),
                                    photographedPrint(patternImage(400, 300, 4), 3)); // photo3
    const auto searched = [&](QStringList extra) {
        const CliResult result = cli.run(QStringList{QStringLiteral("search"), QStringLiteral("--json"), print} + extra);
        EXPECT_EQ(result.exitCode, 0) << qPrintable(result.err);
        return QJsonDocument::fromJson(result.out.toUtf8()).object();
    };
    const auto cornersOf = [](const QJsonObject& object) {
        std::vector<QPointF> corners;
        for (const QJsonValue& corner : object["corners"].toArray())
            corners.emplace_back(corner[0].toDouble(-1), corner[1].toDouble(-1));
        return corners;
    };

    const QJsonObject verified = searched({});
    EXPECT_EQ(verified["match"]["path"].toString(), photoPath(3));
    EXPECT_TRUE(verified["verified"].isBool());
    EXPECT_GE(verified["matchingPoints"].toInt(-1), 0);
    EXPECT_TRUE(verified["sameSession"].isArray());
    const std::vector<QPointF> corners = cornersOf(verified);
    ASSERT_EQ(corners.size(), 4u);
    for (const QPointF& corner : corners)
        EXPECT_TRUE(corner.x() >= 0.0 && corner.x() <= 1.0 && corner.y() >= 0.0 && corner.y() <= 1.0);

    // The plain search cuts the detected rectangle and takes the embedding's best hit as before.
    const QJsonObject plain = searched({QStringLiteral("--no-verify")});
    EXPECT_EQ(plain["match"]["path"].toString(), photoPath(3));
    EXPECT_FALSE(plain["verified"].toBool(true));
    EXPECT_EQ(plain["matchingPoints"].toInt(-1), 0);
    EXPECT_TRUE(plain["sameSession"].toArray().isEmpty());
    const QJsonObject crop = plain["crop"].toObject();
    const std::vector<QPointF> rectangle{{crop["left"].toDouble(), crop["top"].toDouble()},
                                         {crop["right"].toDouble(), crop["top"].toDouble()},
                                         {crop["right"].toDouble(), crop["bottom"].toDouble()},
                                         {crop["left"].toDouble(), crop["bottom"].toDouble()}};
    EXPECT_EQ(cornersOf(plain), rectangle);
    const QString text = cli.run({QStringLiteral("search"), QStringLiteral("--no-verify"), print}).out;
    EXPECT_EQ(text, QStringLiteral("MATCH %1 %2\n")
                        .arg(QString::number(plain["match"]["confidence"].toDouble(), 'f', 4), photoPath(3)));
}

// The first start after a file was deleted still holds its vector, so the search meets it and skips it.
TEST_F(CliTest, ACandidateWhoseFileWasDeletedIsSkipped)
{
    ASSERT_EQ(cli.run({QStringLiteral("index"), archive()}).exitCode, 0);
    const QString print = writeFile(home_.path(), QStringLiteral("print.jpg"),
                                    photographedPrint(patternImage(400, 300, 4), 3));
    ASSERT_TRUE(QFile::remove(photoPath(3)));
    const CliResult result = cli.run({QStringLiteral("search"), print, QStringLiteral("--top"), QStringLiteral("7")});
    ASSERT_EQ(result.exitCode, 0) << qPrintable(result.err);
    EXPECT_EQ(readLibraryState().vectorIds.size(), std::size_t{photoCount});

    const QStringList lines = result.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), photoCount) << qPrintable(result.out); // every other photo, then the last line
    const auto candidates = candidateLines(lines);
    for (const CandidateLine& candidate : candidates)
        EXPECT_NE(candidate.path, photoPath(3));
    EXPECT_TRUE(lines.last() == QStringLiteral("NO MATCH") ||
                lines.last() == QStringLiteral("MATCH %1 %2").arg(candidates[0].confidence, candidates[0].path))
        << qPrintable(lines.last());
}

TEST_F(CliTest, SeveralImagesAreSearchedInTurnWithTheModelLoadedOnce)
{
    ASSERT_EQ(cli.run({QStringLiteral("index"), archive()}).exitCode, 0);
    const QString print3 = writeFile(home_.path(), QStringLiteral("print3.jpg"),
                                     photographedPrint(patternImage(400, 300, 4), 3));
    const QString stranger = writeFile(home_.path(), QStringLiteral("stranger.jpg"),
                                       photographedPrint(patternImage(400, 300, 99), 4));
    const QString print5 = writeFile(home_.path(), QStringLiteral("print5.jpg"),
                                     photographedPrint(patternImage(400, 300, 6), 5));
    const QString modelLoaded = QStringLiteral("ONNX embedding model loaded successfully");
    const qsizetype loadsBefore = logText().count(modelLoaded);

    const CliResult text = cli.run({QStringLiteral("search"), print3, stranger, print5});
    ASSERT_EQ(text.exitCode, 0) << qPrintable(text.err);
    EXPECT_EQ(logText().count(modelLoaded), loadsBefore + 1);
    const QStringList lines = text.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 6) << qPrintable(text.out);
    EXPECT_EQ(lines[0], QStringLiteral("IMAGE ") + print3);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("MATCH ")) && lines[1].endsWith(QLatin1Char(' ') + photoPath(3)));
    EXPECT_EQ(lines[2], QStringLiteral("IMAGE ") + stranger);
    EXPECT_EQ(lines[3], QStringLiteral("NO MATCH"));
    EXPECT_EQ(lines[4], QStringLiteral("IMAGE ") + print5);
    EXPECT_TRUE(lines[5].startsWith(QStringLiteral("MATCH ")) && lines[5].endsWith(QLatin1Char(' ') + photoPath(5)));

    // JSON Lines, one object per image in the given order; an image that is missing gets an error line.
    const QString missing = home_.filePath(QStringLiteral("missing.jpg"));
    const CliResult json =
        cli.run({QStringLiteral("search"), QStringLiteral("--json"), QStringLiteral("--rotate"), QStringLiteral("180"),
                 QStringLiteral("--crop"), QStringLiteral("0.25,0.125,0.75,0.875"), print3, missing, stranger});
    EXPECT_EQ(json.exitCode, 2);
    EXPECT_TRUE(json.err.contains(missing)) << qPrintable(json.err);
    const QStringList objects = json.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(objects.size(), 3) << qPrintable(json.out);
    const QString images[] = {print3, missing, stranger};
    for (int i = 0; i < 3; ++i) {
        const QJsonObject object = QJsonDocument::fromJson(objects[i].toUtf8()).object();
        EXPECT_EQ(object["image"].toString(), images[i]);
        if (images[i] == missing) {
            EXPECT_FALSE(object["error"].toString().isEmpty());
            continue;
        }
        EXPECT_EQ(object["rotation"].toInt(), 180);
        EXPECT_EQ(object["crop"].toObject(),
                  (QJsonObject{{"left", 0.25}, {"top", 0.125}, {"right", 0.75}, {"bottom", 0.875}}));
        EXPECT_TRUE(object["candidates"].toArray().isEmpty());
        EXPECT_TRUE(object.contains("match"));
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

// A fresh installation has no model: status says so and where it looked, and a model put into the
// per-user model folder is found at the next start.
TEST(CliModelTest, StatusSaysWhenNoModelIsLoadedAndThePerUserFolderIsLookedIn)
{
    const CliEnvironment cli(false);
    const QString perUser = QDir(AppPaths::dataFolder()).filePath(QStringLiteral("models/clip_vit_b32.onnx"));
    const CliResult without = cli.run({QStringLiteral("status")});
    ASSERT_EQ(without.exitCode, 0) << qPrintable(without.err);
    EXPECT_TRUE(without.out.contains(QStringLiteral("\nModel:       not loaded, clip_vit_b32.onnx not found; looked in\n")))
        << qPrintable(without.out);
    EXPECT_TRUE(without.out.contains(QStringLiteral("\n  ") + perUser + QLatin1Char('\n'))) << qPrintable(without.out);
    const CliResult withoutJson = cli.run({QStringLiteral("status"), QStringLiteral("--json")});
    EXPECT_TRUE(QJsonDocument::fromJson(withoutJson.out.toUtf8()).object()["modelPath"].isNull());

    QDir().mkpath(QFileInfo(perUser).absolutePath());
    ASSERT_TRUE(QFile::copy(QStringLiteral(KAVREN_TEST_FIXTURES "/models/clip_vit_b32.onnx"), perUser));
    const CliResult with = cli.run({QStringLiteral("status"), QStringLiteral("--json")});
    ASSERT_EQ(with.exitCode, 0) << qPrintable(with.err);
    const QJsonObject report = QJsonDocument::fromJson(with.out.toUtf8()).object();
    EXPECT_EQ(report["modelPath"].toString(), perUser);
    EXPECT_FALSE(report["modelName"].isNull());
}


// Without a model nothing could get its vector: the command says so on one line and leaves the library alone.
TEST(CliModelTest, IndexWithoutAModelExitsTwoAndIndexesNothing)
{
    const CliEnvironment cli(false);
    QTemporaryDir archive;
    for (int i = 0; i < 3; ++i)
        writeFile(archive.path(), QStringLiteral("photo%1.jpg").arg(i), encodeImage(patternImage(64, 48, i + 1), "jpeg"));

    const CliResult result = cli.run({QStringLiteral("index"), archive.path()});

    EXPECT_EQ(result.exitCode, 2);
    const QStringList lines = result.err.trimmed().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 1) << qPrintable(result.err);
    EXPECT_TRUE(lines.front().startsWith(
        QStringLiteral("kavren-cli: no image model is loaded, so nothing can be indexed; looked for it in: ")));
    EXPECT_TRUE(lines.front().contains(QDir(AppPaths::modelFolder()).filePath(QStringLiteral("clip_vit_b32.onnx"))));
    EXPECT_TRUE(result.out.isEmpty());
    const LibraryState state = readLibraryState();
    EXPECT_EQ(state.indexed + state.failed + state.unfinished, 0);
}

// A command that only reports wakes no indexer: queued photos stay queued, none is left PROCESSING, and
// the counts it prints add up to the total.
TEST_F(CliTest, StatusLeavesQueuedPhotosAloneAndItsCountsAddUp)
{
    ASSERT_EQ(cli.run({QStringLiteral("index"), archive()}).exitCode, 0);
    {
        AppDatabase database;
        test::waitFor(database.init());
        database.sql().execute("UPDATE photos SET status = 'QUEUED' WHERE id % 2 = 0");
    }
    const auto countOf = [](const char* status) {
        AppDatabase database;
        test::waitFor(database.init());
        return database.sql().select("SELECT COUNT(*) AS n FROM photos WHERE status = ?", {QString::fromLatin1(status)})
            .front().value(QStringLiteral("n")).toInt();
    };
    const int queued = countOf("QUEUED");
    ASSERT_GT(queued, 0);

    for (int run = 0; run < 2; ++run) {
        const CliResult result = cli.run({QStringLiteral("status")});
        ASSERT_EQ(result.exitCode, 0) << qPrintable(result.err);
        static const QRegularExpression total(QStringLiteral("Photos: +(\\d+) in the library"));
        static const QRegularExpression parts(
            QStringLiteral("indexed (\\d+), queued (\\d+), discovered (\\d+), processing (\\d+), failed (\\d+);"));
        const auto totalMatch = total.match(result.out);
        const auto partsMatch = parts.match(result.out);
        ASSERT_TRUE(totalMatch.hasMatch() && partsMatch.hasMatch()) << qPrintable(result.out);
        int sum = 0;
        for (int i = 1; i <= 5; ++i)
            sum += partsMatch.captured(i).toInt();
        EXPECT_EQ(sum, totalMatch.captured(1).toInt()) << qPrintable(result.out);
        EXPECT_EQ(partsMatch.captured(2).toInt(), queued);
        EXPECT_EQ(partsMatch.captured(4).toInt(), 0);
    }
    EXPECT_EQ(countOf("QUEUED"), queued);
    EXPECT_EQ(countOf("PROCESSING"), 0);
    EXPECT_FALSE(logText().contains(QStringLiteral("Waking up LibraryIndexer")));
}

// The test model says what it is wherever the model is reported. Folders are watched by the window, never
// by the tool, which says so instead of reporting its own idle watcher.
TEST_F(CliTest, StatusSaysTheTestModelIsOneAndThatOnlyTheWindowWatches)
{
    const CliResult text = cli.run({QStringLiteral("status")});
    ASSERT_EQ(text.exitCode, 0) << qPrintable(text.err);
    EXPECT_TRUE(text.out.contains(QStringLiteral("test model — search results are not meaningful"))) << qPrintable(text.out);
    EXPECT_TRUE(text.out.endsWith(QStringLiteral("\nWatching:    only while the window is open\n"))) << qPrintable(text.out);
    EXPECT_TRUE(status()["autoWatch"].toBool());
    EXPECT_TRUE(status()["testModel"].toBool());
    EXPECT_EQ(status()["modelSha256"].toString().size(), 64);
}

// model check on a good model, models of the wrong shape or without meaning, and a file that is no model.
TEST(CliModelTest, ModelCheckGivesAVerdictAndInstallCopiesOnlyAGoodModel)
{
    const CliEnvironment cli(false);
    QTemporaryDir scratch;
    const QString notAModel = writeFile(scratch.path(), QStringLiteral("notes.onnx"), QByteArray("plain text"));
    const QString models = QStringLiteral(KAVREN_TEST_FIXTURES "/models/");
    struct Case {
        QString file;
        int exitCode;
        QString finding; // a line the report must hold
    };
    const Case cases[] = {
        {models + "clip_vit_b32.onnx", 0, QStringLiteral("Verdict:     USABLE as the image model")},
        {models + "clip_vit_b32_1x1x512.onnx", 0, QStringLiteral("Output:      ok      \"image_embeds\" float [1, 1, 512]")},
        {models + "clip_vit_b32_flat512.onnx", 2, QStringLiteral("Output:      FAILED  needs float rows of 512 values")},
        {models + "clip_vit_b32_zeros.onnx", 2, QStringLiteral("Test run:    FAILED  gave a vector of zeros")},
        {notAModel, 2, QStringLiteral("File:        FAILED  is not a model ONNX Runtime can load")},
        {scratch.filePath(QStringLiteral("missing.onnx")), 2, QStringLiteral("File:        FAILED  not found")},
    };
    for (const Case& c : cases) {
        const CliResult result = cli.run({QStringLiteral("model"), QStringLiteral("check"), c.file});
        EXPECT_EQ(result.exitCode, c.exitCode) << qPrintable(c.file) << qPrintable(result.out);
        EXPECT_TRUE(result.out.contains(c.finding)) << qPrintable(result.out);
        EXPECT_EQ(result.out.contains(QStringLiteral("Verdict:     NOT USABLE")), c.exitCode != 0) << qPrintable(result.out);
    }
    const CliResult good = cli.run({QStringLiteral("model"), QStringLiteral("check"), models + "clip_vit_b32.onnx"});
    const QString sha = QString::fromLatin1(
        QCryptographicHash::hash(readFileContents(models + "clip_vit_b32.onnx"), QCryptographicHash::Sha256).toHex());
    EXPECT_TRUE(good.out.contains(QStringLiteral("SHA-256:     ") + sha)) << qPrintable(good.out);
    EXPECT_TRUE(good.out.contains(QStringLiteral("Input:       ok      \"pixel_values\" float [1, 3, 224, 224]")));
    EXPECT_TRUE(good.out.contains(QStringLiteral("Test model:  yes, test model — search results are not meaningful")));

    const QString installed = QDir(AppPaths::modelFolder()).filePath(QStringLiteral("clip_vit_b32.onnx"));
    const CliResult refused = cli.run({QStringLiteral("model"), QStringLiteral("install"), models + "clip_vit_b32_flat512.onnx"});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("not installed: the model did not pass the check")));
    EXPECT_FALSE(QFileInfo::exists(installed));
    const CliResult accepted = cli.run({QStringLiteral("model"), QStringLiteral("install"), models + "clip_vit_b32.onnx"});
    EXPECT_EQ(accepted.exitCode, 0) << qPrintable(accepted.err);
    EXPECT_TRUE(accepted.out.contains(QStringLiteral("Installed:   ") + installed)) << qPrintable(accepted.out);
    EXPECT_EQ(readFileContents(installed), readFileContents(models + "clip_vit_b32.onnx"));
    const CliResult status = cli.run({QStringLiteral("status"), QStringLiteral("--json")});
    EXPECT_EQ(QJsonDocument::fromJson(status.out.toUtf8()).object()["modelPath"].toString(), installed);
}

// model download from a server on this machine: a refusal exits 2 with its reason and leaves nothing;
// a served model is checked and put into the per-user folder.
TEST(CliModelTest, ModelDownloadFetchesChecksAndInstallsOrSaysWhyNot)
{
    qputenv("no_proxy", "127.0.0.1,localhost");
    const CliEnvironment cli(false);
    const QByteArray model = readFileContents(KAVREN_TEST_FIXTURES "/models/clip_vit_b32.onnx");
    LoopbackHttpServer server(model);
    const auto download = [&] {
        const auto process = cli.start({QStringLiteral("model"), QStringLiteral("download"), QStringLiteral("--url"),
                                        server.url().toString()});
        // The server answers from this process's event loop while the tool runs.
        EXPECT_TRUE(waitUntil([&] { return process->state() == QProcess::NotRunning; }, std::chrono::minutes(2)));
        return CliResult{process->exitCode(), QString::fromUtf8(process->readAllStandardOutput()),
                         QString::fromUtf8(process->readAllStandardError())};
    };
    const QString installed = QDir(AppPaths::modelFolder()).filePath(QStringLiteral("clip_vit_b32.onnx"));

    server.setStatus(404);
    const CliResult refused = download();
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("not downloaded: The model is no longer at this address"))) << qPrintable(refused.err);
    EXPECT_TRUE(QDir(AppPaths::modelFolder()).entryList(QDir::Files).isEmpty());

    server.setStatus(0);
    const CliResult fetched = download();
    EXPECT_EQ(fetched.exitCode, 0) << qPrintable(fetched.err);
    EXPECT_TRUE(fetched.out.contains(QStringLiteral("Verdict:     USABLE as the image model"))) << qPrintable(fetched.out);
    EXPECT_TRUE(fetched.out.contains(QStringLiteral("Installed:   ") + installed)) << qPrintable(fetched.out);
    EXPECT_EQ(readFileContents(installed), model);
}

} // namespace
} // namespace kavren::test
