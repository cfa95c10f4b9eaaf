#include "application/model/model_download_controller.h"

#include "application/settings/settings_controller.h"
#include "domain/repositories/i_settings_repository.h"
#include "domain/services/i_model_downloader.h"
#include "support/wait_for.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kavren::test {
namespace {

using State = ModelDownloadController::State;

class NoSettings : public ISettingsRepository {
public:
    QCoro::Task<std::optional<QString>> getSetting(QString) override { co_return std::nullopt; }
    QCoro::Task<> setSetting(QString, QString) override { co_return; }
};

// Answers every download with the result it is given, after one progress report.
class ScriptedDownloader : public IModelDownloader {
public:
    ModelDownloadResult answer;
    std::vector<ModelDownloadRequest> requests;

    QCoro::Task<ModelDownloadResult> download(ModelDownloadRequest request, ProgressListener onProgress) override
    {
        requests.push_back(request);
        onProgress(ModelDownloadProgress{ModelDownloadProgress::Stage::downloading, 50, 100, 25});
        ModelDownloadResult result = answer; // co_return would move from the member
        co_return result;
    }
    void pause() override {}
    void cancel() override {}
};

class NoActivation : public IModelActivator {
public:
    QCoro::Task<Activation> activate(QString) override { co_return Activation::restartNeeded; }
    void restart() override {}
};

class ModelDownloadControllerTest : public ::testing::Test {
protected:
    ModelDownloadControllerTest()
    {
        entry.fileName = QStringLiteral("clip_vit_b32.onnx");
        entry.urls = QStringList{QStringLiteral("https://models.example/clip.onnx")};
        entry.approximateSize = 100;
    }
    std::unique_ptr<ModelDownloadController> controller()
    {
        return std::make_unique<ModelDownloadController>(entry, folder.path(),
                                                         ModelDownloadController::Collaborators{downloader, activator, settings});
    }

    ModelManifestEntry entry;
    QTemporaryDir folder;
    NoSettings store;
    SettingsController settings{store};
    ScriptedDownloader downloader;
    NoActivation activator;
};

// A partial file an earlier run left is offered for resuming; the user's mirror replaces the manifest's
// address; the time left follows from the speed.
TEST_F(ModelDownloadControllerTest, AnEarlierPartialFileWaitsAsAPausedDownloadFromTheChosenAddress)
{
    QFile partial(QDir(folder.path()).filePath(entry.fileName + QLatin1String(IModelDownloader::partialSuffix)));
    ASSERT_TRUE(partial.open(QIODevice::WriteOnly));
    partial.write(QByteArray(30, 'x'));
    partial.close();
    const auto download = controller();
    EXPECT_EQ(download->state(), State::paused);
    EXPECT_EQ(download->progress().received, 30);
    EXPECT_EQ(download->address(), QUrl(entry.urls.first()));

    test::waitFor(settings.setModelDownloadAddress(QStringLiteral("https://mirror.example/clip.onnx")));
    downloader.answer.outcome = ModelDownloadResult::Outcome::paused;
    std::optional<qint64> secondsLeft;
    QObject::connect(download.get(), &ModelDownloadController::changed, [&] {
        if (download->state() == State::downloading)
            secondsLeft = download->secondsLeft();
    });
    test::waitFor(download->download());
    ASSERT_EQ(downloader.requests.size(), 1u);
    EXPECT_EQ(downloader.requests.front().url, QUrl(QStringLiteral("https://mirror.example/clip.onnx")));
    EXPECT_EQ(downloader.requests.front().plannedSize, 100);
    EXPECT_EQ(secondsLeft, 2); // 50 bytes to go at 25 a second
    EXPECT_EQ(download->state(), State::paused);

    download->cancel();
    EXPECT_EQ(download->state(), State::idle);
    EXPECT_FALSE(partial.exists());
}

TEST_F(ModelDownloadControllerTest, AFailureKeepsItsReasonAndASuccessRecordsAnUnpinnedChecksum)
{
    const auto download = controller();
    downloader.answer.outcome = ModelDownloadResult::Outcome::failed;
    downloader.answer.message = QStringLiteral("The model is no longer at this address");
    test::waitFor(download->download());
    EXPECT_EQ(download->state(), State::failed);
    EXPECT_EQ(download->message(), downloader.answer.message);

    downloader.answer = ModelDownloadResult{ModelDownloadResult::Outcome::installed, {}, QStringLiteral("/models/m.onnx"),
                                            QStringLiteral("ab12"), std::nullopt};
    test::waitFor(download->download());
    EXPECT_EQ(download->state(), State::restartNeeded);
    EXPECT_TRUE(download->message().isEmpty());
    EXPECT_EQ(download->recordedSha256(), QStringLiteral("ab12"));
}

} // namespace
} // namespace kavren::test
