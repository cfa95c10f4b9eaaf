#include "infrastructure/ai/model_downloader.h"

#include "core/utils/file_contents.h"
#include "support/loopback_http_server.h"
#include "support/wait_for.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace kavren;
using namespace kavren::test;
using Outcome = ModelDownloadResult::Outcome;

namespace {

const QString kModels = QStringLiteral(KAVREN_TEST_FIXTURES "/models/");
const QString kFileName = QStringLiteral("clip_vit_b32.onnx");

QByteArray fixture(const QString& name) { return readFileContents(kModels + name); }

QString sha256(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

ModelDownloader::Options quickOptions()
{
    ModelDownloader::Options options;
    options.stallTimeout = std::chrono::milliseconds(400);
    options.systemProxy = false;
    return options;
}

class ModelDownloaderTest : public ::testing::Test {
protected:
    ModelDownloadResult download(ModelDownloader& downloader, qint64 size = 0, QString sha = {})
    {
        ModelDownloadRequest request{server.url(), folder.path(), kFileName, size, model.size(), std::move(sha)};
        return kavren::test::waitFor(downloader.download(request, [this](const ModelDownloadProgress& p) { seen.push_back(p); }));
    }
    QString target() const { return QDir(folder.path()).filePath(kFileName); }
    QString partial() const { return target() + QLatin1String(ModelDownloader::partialSuffix); }
    // Nothing of the model is left in the folder, complete or partial.
    bool folderIsEmpty() const { return QDir(folder.path()).entryList(QDir::Files).isEmpty(); }

    QByteArray model = fixture(kFileName);
    LoopbackHttpServer server{model};
    QTemporaryDir folder;
    std::vector<ModelDownloadProgress> seen;
};

TEST_F(ModelDownloaderTest, DownloadsChecksAndPlacesTheModelReportingProgress)
{
    ModelDownloader downloader(quickOptions());
    const ModelDownloadResult result = download(downloader, model.size(), sha256(model));
    ASSERT_EQ(result.outcome, Outcome::installed) << result.message.toStdString();
    EXPECT_EQ(readFileContents(target()), model);
    EXPECT_FALSE(QFileInfo::exists(partial()));
    EXPECT_EQ(result.sha256, sha256(model));
    ASSERT_TRUE(result.check && result.check->passed());
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().stage, ModelDownloadProgress::Stage::checking);
    EXPECT_EQ(seen.back().received, model.size());
    EXPECT_EQ(seen.back().total, model.size());
}

TEST_F(ModelDownloaderTest, AnUnpinnedChecksumIsRecordedFromTheFile)
{
    ModelDownloader downloader(quickOptions());
    const ModelDownloadResult result = download(downloader);
    ASSERT_EQ(result.outcome, Outcome::installed) << result.message.toStdString();
    EXPECT_EQ(result.sha256, sha256(model));
}

// A connection cut part-way leaves the partial file; a new downloader (as after a restart) asks only
// for the rest, and a server that ignores the range makes it start over.
TEST_F(ModelDownloaderTest, ACutDownloadIsResumedByANewDownloader)
{
    for (const bool serverHonoursRanges : {true, false}) {
        SCOPED_TRACE(serverHonoursRanges ? "ranges" : "no ranges");
        QFile::remove(target());
        constexpr qint64 cut = 100000;
        server.cutNextAfter(cut);
        server.setIgnoreRanges(!serverHonoursRanges);
        {
            ModelDownloader first(quickOptions());
            const ModelDownloadResult broken = download(first, model.size(), sha256(model));
            EXPECT_EQ(broken.outcome, Outcome::failed);
            EXPECT_FALSE(broken.message.isEmpty());
            EXPECT_EQ(QFileInfo(partial()).size(), cut);
            EXPECT_FALSE(QFileInfo::exists(target()));
        }
        ModelDownloader second(quickOptions());
        const ModelDownloadResult resumed = download(second, model.size(), sha256(model));
        ASSERT_EQ(resumed.outcome, Outcome::installed) << resumed.message.toStdString();
        EXPECT_EQ(server.ranges().back(), QStringLiteral("bytes=%1-").arg(cut));
        EXPECT_EQ(readFileContents(target()), model);
        EXPECT_FALSE(QFileInfo::exists(partial()));
    }
}

// Files that fail a check are deleted, with the reason.
TEST_F(ModelDownloaderTest, AFileThatFailsItsChecksIsDeleted)
{
    const QByteArray notAModel = fixture(QStringLiteral("clip_vit_b32_zeros.onnx"));
    struct Case {
        const char* name;
        QByteArray served;
        qint64 size;
        QString sha;
        QString reason;
    };
    const Case cases[] = {
        {"wrong size", model, model.size() + 1, {}, QStringLiteral("incomplete or not the expected model")},
        {"wrong SHA-256", model, model.size(), sha256(notAModel), QStringLiteral("damaged or not the expected model")},
        {"fails the model check", notAModel, 0, {}, QStringLiteral("not a model Kavren can use")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.setBody(c.served);
        ModelDownloader downloader(quickOptions());
        const ModelDownloadResult result = download(downloader, c.size, c.sha);
        EXPECT_EQ(result.outcome, Outcome::failed);
        EXPECT_TRUE(result.message.contains(c.reason)) << result.message.toStdString();
        EXPECT_TRUE(folderIsEmpty());
    }
}

TEST_F(ModelDownloaderTest, ServerRefusalsAndSilenceFailWithTheirReason)
{
    struct Case {
        int status; // 0: the server never answers
        QString reason;
    };
    const Case cases[] = {
        {403, QStringLiteral("no longer at this address")},
        {404, QStringLiteral("no longer at this address")},
        {429, QStringLiteral("Try again later")},
        {0, QStringLiteral("sent nothing for 1 second")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        server.setStatus(c.status);
        server.setSilent(c.status == 0);
        ModelDownloader downloader(quickOptions());
        const ModelDownloadResult result = download(downloader, model.size());
        EXPECT_EQ(result.outcome, Outcome::failed);
        EXPECT_TRUE(result.message.contains(c.reason)) << result.message.toStdString();
        EXPECT_FALSE(QFileInfo::exists(target()));
    }
}

// A pause keeps what was fetched for later; a cancel leaves nothing behind.
TEST_F(ModelDownloaderTest, PauseKeepsThePartialFileAndCancelRemovesIt)
{
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancel" : "pause");
        server.setSilent(false);
        server.cutNextAfter(50000);
        ModelDownloader first(quickOptions());
        download(first, model.size());
        ASSERT_TRUE(QFileInfo::exists(partial()));

        server.setSilent(true);
        ModelDownloader downloader(quickOptions());
        QTimer::singleShot(50, [&] { cancel ? downloader.cancel() : downloader.pause(); });
        const ModelDownloadResult result = download(downloader, model.size());
        EXPECT_EQ(result.outcome, cancel ? Outcome::cancelled : Outcome::paused);
        EXPECT_EQ(QFileInfo::exists(partial()), !cancel);
        EXPECT_FALSE(QFileInfo::exists(target()));
    }
}

TEST_F(ModelDownloaderTest, TooLittleFreeSpaceRefusesBeforeAnyRequest)
{
    ModelDownloader::Options options = quickOptions();
    options.freeSpace = [this](const QString&) { return model.size() / 2; };
    ModelDownloader downloader(options);
    const ModelDownloadResult result = download(downloader, model.size());
    EXPECT_EQ(result.outcome, Outcome::failed);
    EXPECT_TRUE(result.message.contains(QStringLiteral("Not enough free disk space"))) << result.message.toStdString();
    EXPECT_TRUE(server.ranges().isEmpty());
    EXPECT_TRUE(folderIsEmpty());
}

} // namespace
