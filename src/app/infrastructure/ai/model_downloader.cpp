#include "infrastructure/ai/model_downloader.h"

#include "core/logging/app_logger.h"
#include "core/utils/worker.h"
#include "infrastructure/ai/model_checker.h"
#include "infrastructure/ai/model_download_messages.h"

#include <QCoro/QCoroSignal>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStorageInfo>

#include <algorithm>
#include <filesystem>

namespace kavren {

namespace {

const QString kTag = QStringLiteral("ModelDownload");
// Progress is told at most this often, so the window is not redrawn for every network packet.
constexpr qint64 kReportEveryMs = 100;
// Room left beside the model for the database and thumbnails to go on growing.
constexpr qint64 kSpareBytes = 16 * 1000 * 1000;

namespace Messages = ModelDownloadMessages;

ModelDownloadResult failed(QString message)
{
    ModelDownloadResult result;
    result.outcome = ModelDownloadResult::Outcome::failed;
    result.message = std::move(message);
    return result;
}

ModelDownloadResult stopped(ModelDownloadResult::Outcome outcome)
{
    ModelDownloadResult result;
    result.outcome = outcome;
    return result;
}

std::optional<QString> sha256Of(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return std::nullopt;
    return QString::fromLatin1(hash.result().toHex());
}

// The whole size of the file the server sends: from "Content-Range: bytes a-b/total", else the length
// of a full answer; 0 when the server does not say.
qint64 totalSizeOf(QNetworkReply& reply, qint64 resumedFrom)
{
    const QByteArray range = reply.rawHeader("Content-Range");
    const qsizetype slash = range.lastIndexOf('/');
    if (slash >= 0) {
        bool ok = false;
        const qint64 total = range.mid(slash + 1).trimmed().toLongLong(&ok);
        if (ok)
            return total;
    }
    const qint64 length = reply.header(QNetworkRequest::ContentLengthHeader).toLongLong();
    return length > 0 ? length + resumedFrom : 0;
}

bool placeFile(const QString& partial, const QString& target)
{
    std::error_code error;
    // A rename within one folder replaces the target in one step: no moment without a model file.
    std::filesystem::rename(std::filesystem::path(partial.toStdU16String()),
                            std::filesystem::path(target.toStdU16String()), error);
    return !error;
}

} // namespace

ModelDownloader::ModelDownloader() : ModelDownloader(Options{}) {}

ModelDownloader::ModelDownloader(Options options) : options_(std::move(options))
{
    if (!options_.freeSpace)
        options_.freeSpace = [](const QString& folder) { return QStorageInfo(folder).bytesAvailable(); };
    if (options_.systemProxy)
        QNetworkProxyFactory::setUseSystemConfiguration(true);
    else
        network_.setProxy(QNetworkProxy::NoProxy);
    network_.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

void ModelDownloader::pause()
{
    stop_ = Stop::pause;
    if (reply_)
        reply_->abort();
}

void ModelDownloader::cancel()
{
    stop_ = Stop::cancel;
    if (reply_)
        reply_->abort();
}

QCoro::Task<ModelDownloadResult> ModelDownloader::download(ModelDownloadRequest request, ProgressListener onProgress)
{
    stop_ = Stop::none;
    stalled_ = false;
    if (!QDir().mkpath(request.targetFolder))
        co_return failed(QStringLiteral("Cannot create the models folder %1.")
                             .arg(QDir::toNativeSeparators(request.targetFolder)));
    const QString partial = QDir(request.targetFolder).filePath(request.fileName + QLatin1String(partialSuffix));
    // g++ 12 frees the arguments of a coroutine called inside a co_await expression twice: make the
    // task first, then await it.
    auto fetching = fetch(request, partial, onProgress);
    std::optional<ModelDownloadResult> unfinished = co_await std::move(fetching);
    if (!unfinished) {
        auto verifying = verifyAndPlace(request, partial, onProgress);
        co_return co_await std::move(verifying);
    }
    if (unfinished->outcome == ModelDownloadResult::Outcome::cancelled)
        QFile::remove(partial);
    if (unfinished->outcome == ModelDownloadResult::Outcome::failed)
        AppLogger::warning(QStringLiteral("Model download from %1 failed: %2").arg(request.url.host(), unfinished->message),
                           kTag);
    co_return *unfinished;
}

std::optional<ModelDownloadResult> ModelDownloader::refuseWithoutSpace(const ModelDownloadRequest& request,
                                                                       qint64 needed) const
{
    const qint64 available = options_.freeSpace(request.targetFolder);
    if (needed <= 0 || available < 0 || available >= needed + kSpareBytes)
        return std::nullopt;
    return failed(Messages::forFullDisk(needed + kSpareBytes, available, request.targetFolder));
}

QCoro::Task<std::optional<ModelDownloadResult>> ModelDownloader::fetch(ModelDownloadRequest request, QString partial,
                                                                       ProgressListener onProgress)
{
    const qint64 resumeFrom = QFileInfo(partial).size();
    if (request.size > 0 && resumeFrom >= request.size)
        co_return std::nullopt; // all there from an earlier run: only the checks are left
    const qint64 planned = request.size > 0 ? request.size : request.plannedSize;
    if (auto refusal = refuseWithoutSpace(request, planned - resumeFrom))
        co_return refusal;

    QNetworkRequest get(request.url);
    get.setTransferTimeout(int(options_.stallTimeout.count()));
    get.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    if (resumeFrom > 0)
        get.setRawHeader("Range", "bytes=" + QByteArray::number(resumeFrom) + '-');
    // A compressed answer would make ranges and sizes count compressed bytes.
    get.setRawHeader("Accept-Encoding", "identity");

    QFile file(partial);
    progress_ = ModelDownloadProgress{ModelDownloadProgress::Stage::downloading, resumeFrom, planned, 0};
    receivedAtStart_ = resumeFrom;
    sinceStart_.start();
    sinceReport_.start();
    report(onProgress, true);

    QNetworkReply* reply = network_.get(get);
    reply_ = reply;
    std::optional<ModelDownloadResult> writeFailure;
    bool headersSeen = false;
    const auto onData = [&] {
        if (!headersSeen) {
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            // Data can be announced before the status is known; it waits in the reply until then.
            if (status == 0)
                return;
            headersSeen = true;
            if (status != 200 && status != 206)
                return; // the status decides once the reply ends
            // A server that ignores the range sends the whole file again: start over.
            const bool resumed = status == 206;
            progress_.received = resumed ? resumeFrom : 0;
            receivedAtStart_ = progress_.received;
            const qint64 total = totalSizeOf(*reply, progress_.received);
            if (total > 0)
                progress_.total = total;
            if (request.size > 0 && total > 0 && total != request.size) {
                // Whatever an earlier run fetched belongs to that other file.
                QFile::remove(partial);
                writeFailure = failed(Messages::forWrongSize(request.size, total));
                reply->abort();
                return;
            }
            if (auto refusal = refuseWithoutSpace(request, progress_.total - progress_.received)) {
                writeFailure = refusal;
                reply->abort();
                return;
            }
            if (!file.open(resumed ? QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate)) {
                writeFailure = failed(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(partial),
                                                                                 file.errorString()));
                reply->abort();
                return;
            }
        }
        if (!file.isOpen())
            return;
        const QByteArray bytes = reply->readAll();
        if (file.write(bytes) != bytes.size()) {
            writeFailure = failed(file.error() == QFileDevice::ResourceError
                                      ? Messages::forFullDisk(progress_.total - progress_.received,
                                                              options_.freeSpace(request.targetFolder),
                                                              request.targetFolder)
                                      : QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(partial),
                                                                                    file.errorString()));
            reply->abort();
            return;
        }
        progress_.received += bytes.size();
        report(onProgress, false);
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, onData);
    co_await qCoro(reply, &QNetworkReply::finished);
    reply->disconnect();
    // What arrived before the connection broke is a valid beginning that a later run continues.
    if (stop_ == Stop::none && !writeFailure && reply->bytesAvailable() > 0)
        onData();
    file.close();
    reply->deleteLater();
    report(onProgress, true);

    if (stop_ == Stop::pause)
        co_return stopped(ModelDownloadResult::Outcome::paused);
    if (stop_ == Stop::cancel)
        co_return stopped(ModelDownloadResult::Outcome::cancelled);
    if (writeFailure)
        co_return writeFailure;
    std::optional<ModelDownloadResult> failure = failureOf(*reply, request.url.host());
    // A dropped connection can end a reply without an error: fewer bytes than announced is a cut, kept
    // for the next run to continue.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!failure && (status == 200 || status == 206) && progress_.total > 0 && progress_.received < progress_.total)
        failure = failed(Messages::forNetworkError(QNetworkReply::RemoteHostClosedError, request.url.host(), {}));
    co_return failure;
}

std::optional<ModelDownloadResult> ModelDownloader::failureOf(QNetworkReply& reply, const QString& host) const
{
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Nothing left to send: the partial file of an earlier run is complete, and its checks decide.
    if (status == 416)
        return std::nullopt;
    if (reply.error() == QNetworkReply::OperationCanceledError || reply.error() == QNetworkReply::TimeoutError) {
        const auto seconds = std::chrono::ceil<std::chrono::seconds>(options_.stallTimeout).count();
        return failed(Messages::forTimeout(int(seconds)));
    }
    if (status >= 400 || (status != 0 && status != 200 && status != 206))
        return failed(Messages::forHttpStatus(status, host));
    if (reply.error() != QNetworkReply::NoError)
        return failed(Messages::forNetworkError(reply.error(), host, reply.errorString()));
    return std::nullopt;
}

QCoro::Task<ModelDownloadResult> ModelDownloader::verifyAndPlace(ModelDownloadRequest request, QString partial,
                                                                 ProgressListener onProgress)
{
    progress_.stage = ModelDownloadProgress::Stage::checking;
    report(onProgress, true);
    const qint64 size = QFileInfo(partial).size();
    if (request.size > 0 && size != request.size) {
        QFile::remove(partial);
        co_return failed(Messages::forWrongSize(request.size, size));
    }
    auto hashing = runOnWorker([partial] { return sha256Of(partial); });
    const std::optional<QString> sha256 = co_await std::move(hashing);
    if (!sha256) {
        QFile::remove(partial);
        co_return failed(QStringLiteral("Cannot read the downloaded file %1.").arg(QDir::toNativeSeparators(partial)));
    }
    if (!request.sha256.isEmpty() && *sha256 != request.sha256.toLower()) {
        QFile::remove(partial);
        ModelDownloadResult result = failed(Messages::forWrongChecksum(request.sha256, *sha256));
        result.sha256 = sha256;
        co_return result;
    }
    ModelDownloadResult result;
    result.sha256 = sha256;
    auto checking = ModelChecker::check(partial);
    result.check = co_await std::move(checking);
    if (!result.check->passed()) {
        QFile::remove(partial);
        const auto firstFailure = std::find_if(result.check->findings.begin(), result.check->findings.end(),
                                               [](const ModelCheckReport::Finding& finding) { return !finding.passed; });
        result.outcome = ModelDownloadResult::Outcome::failed;
        result.message = Messages::forFailedCheck(firstFailure->subject.toLower() + u' ' + firstFailure->text);
        co_return result;
    }
    const QString target = QDir(request.targetFolder).filePath(request.fileName);
    if (!placeFile(partial, target)) {
        QFile::remove(partial);
        result.outcome = ModelDownloadResult::Outcome::failed;
        result.message = QStringLiteral("The model passed its checks but could not be put at %1.")
                             .arg(QDir::toNativeSeparators(target));
        co_return result;
    }
    AppLogger::info(QStringLiteral("Model downloaded from %1 to %2, SHA-256 %3")
                        .arg(request.url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery), target, *sha256),
                    kTag);
    result.outcome = ModelDownloadResult::Outcome::installed;
    result.installedPath = QDir::toNativeSeparators(target);
    co_return result;
}

void ModelDownloader::report(const ProgressListener& onProgress, bool force)
{
    if (!onProgress || (!force && sinceReport_.elapsed() < kReportEveryMs))
        return;
    sinceReport_.restart();
    const double seconds = double(sinceStart_.elapsed()) / 1000.0;
    progress_.bytesPerSecond = seconds > 0 ? double(progress_.received - receivedAtStart_) / seconds : 0;
    onProgress(progress_);
}

} // namespace kavren
