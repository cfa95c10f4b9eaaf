#include "application/model/model_download_controller.h"

#include "application/settings/settings_controller.h"
#include "core/logging/app_logger.h"
#include "domain/services/i_model_downloader.h"

#include <QDir>
#include <QFileInfo>

namespace kavren {

namespace {
const QString kTag = QStringLiteral("ModelDownload");
} // namespace

ModelDownloadController::ModelDownloadController(ModelManifestEntry entry, QString modelFolder,
                                                 Collaborators collaborators, QObject* parent)
    : QObject(parent), entry_(std::move(entry)), modelFolder_(std::move(modelFolder)),
      downloader_(collaborators.downloader), activator_(collaborators.activator), settings_(collaborators.settings)
{
    progress_.total = entry_.expectedSize();
    // A download an earlier run left unfinished waits to be resumed where it stopped.
    const QFileInfo partial(partialPath());
    if (partial.isFile()) {
        progress_.received = partial.size();
        state_ = State::paused;
    }
}

QString ModelDownloadController::partialPath() const
{
    return QDir(modelFolder_).filePath(entry_.fileName + QLatin1String(IModelDownloader::partialSuffix));
}

QUrl ModelDownloadController::address() const
{
    const QString mirror = settings_.modelDownloadAddress();
    return QUrl(mirror.isEmpty() ? entry_.urls.value(0) : mirror);
}

std::optional<qint64> ModelDownloadController::secondsLeft() const
{
    if (state_ != State::downloading || progress_.bytesPerSecond <= 0 || progress_.total <= progress_.received)
        return std::nullopt;
    return qint64(double(progress_.total - progress_.received) / progress_.bytesPerSecond + 0.5);
}

void ModelDownloadController::setState(State state)
{
    state_ = state;
    Q_EMIT changed();
}

QCoro::Task<> ModelDownloadController::download()
{
    if (isBusy())
        co_return;
    message_.clear();
    setState(State::downloading);
    const ModelDownloadRequest request{address(), modelFolder_, entry_.fileName, entry_.size, entry_.expectedSize(),
                                       entry_.sha256};
    auto downloading = downloader_.download(request, [this](const ModelDownloadProgress& p) {
        progress_ = p;
        state_ = p.stage == ModelDownloadProgress::Stage::checking ? State::checking : State::downloading;
        Q_EMIT changed();
    });
    const ModelDownloadResult result = co_await std::move(downloading);
    switch (result.outcome) {
    case ModelDownloadResult::Outcome::paused: setState(State::paused); co_return;
    case ModelDownloadResult::Outcome::cancelled:
        progress_.received = 0;
        setState(State::idle);
        co_return;
    case ModelDownloadResult::Outcome::failed:
        message_ = result.message;
        // What is left of the partial file after a failure is what a retry resumes from.
        progress_.received = QFileInfo(partialPath()).size();
        setState(State::failed);
        co_return;
    case ModelDownloadResult::Outcome::installed: break;
    }
    if (entry_.sha256.isEmpty())
        recordedSha256_ = result.sha256;
    if (recordedSha256_)
        AppLogger::info(QStringLiteral("The downloaded model's SHA-256 (not pinned in the manifest): ") + *recordedSha256_,
                        kTag);
    setState(State::loading);
    auto activating = activator_.activate(*result.installedPath);
    const IModelActivator::Activation activation = co_await std::move(activating);
    setState(activation == IModelActivator::Activation::loaded ? State::loaded : State::restartNeeded);
}

void ModelDownloadController::pause()
{
    if (state_ == State::downloading)
        downloader_.pause();
}

void ModelDownloadController::cancel()
{
    if (state_ == State::downloading) {
        downloader_.cancel();
        return;
    }
    // A paused or failed download's partial file goes too.
    QFile::remove(partialPath());
    progress_.received = 0;
    message_.clear();
    setState(State::idle);
}

void ModelDownloadController::restartProgram() { activator_.restart(); }

} // namespace kavren
