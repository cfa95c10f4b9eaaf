#pragma once

#include "domain/services/i_model_downloader.h"

#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QPointer>

#include <chrono>
#include <functional>

class QNetworkReply;

namespace kavren {

// Downloads a model over HTTP(S) with Qt Network. The bytes go to "<file>.download" in the target
// folder and a later run (also after a restart) asks the server only for the rest (a range request).
// The complete file must have the pinned size and SHA-256 and pass the model check before it is renamed
// into place; a file that fails is deleted. Certificate errors are never ignored.
class ModelDownloader : public IModelDownloader {
public:
    struct Options {
        // A server that sends nothing for this long fails the download instead of hanging it.
        std::chrono::milliseconds stallTimeout{std::chrono::seconds(30)};
        // Free bytes in a folder; the real disk when unset.
        std::function<qint64(const QString& folder)> freeSpace;
        // The system's proxy settings apply; tests on the loopback address switch them off.
        bool systemProxy = true;
    };

    ModelDownloader();
    explicit ModelDownloader(Options options);

    QCoro::Task<ModelDownloadResult> download(ModelDownloadRequest request, ProgressListener onProgress) override;
    void pause() override;
    void cancel() override;

private:
    enum class Stop { none, pause, cancel };

    // Fetches the missing bytes into the partial file; a result only when the transfer did not complete.
    QCoro::Task<std::optional<ModelDownloadResult>> fetch(ModelDownloadRequest request, QString partial,
                                                          ProgressListener onProgress);
    std::optional<ModelDownloadResult> refuseWithoutSpace(const ModelDownloadRequest& request, qint64 needed) const;
    std::optional<ModelDownloadResult> failureOf(QNetworkReply& reply, const QString& host) const;
    // Size, SHA-256 and the model check, then the rename into place.
    QCoro::Task<ModelDownloadResult> verifyAndPlace(ModelDownloadRequest request, QString partial,
                                                    ProgressListener onProgress);
    void report(const ProgressListener& onProgress, bool force);

    Options options_;
    QNetworkAccessManager network_;
    QPointer<QNetworkReply> reply_;
    Stop stop_ = Stop::none;
    bool stalled_ = false;
    ModelDownloadProgress progress_;
    qint64 receivedAtStart_ = 0;
    QElapsedTimer sinceStart_;
    QElapsedTimer sinceReport_;
};

} // namespace kavren
