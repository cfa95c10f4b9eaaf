#include "demo_model_downloader.h"

#include "infrastructure/ai/model_download_messages.h"

#include <QCoro/QCoroTimer>
#include <QDir>
#include <QFile>

#include <chrono>

namespace kavren::screenshots {

using namespace std::chrono_literals;

QCoro::Task<ModelDownloadResult> DemoModelDownloader::download(ModelDownloadRequest request, ProgressListener onProgress)
{
    ModelDownloadResult result;
    stopped_ = false;
    switch (script_) {
    case Script::underWay: {
        // 42 % of the way at 4.2 MB/s, until paused.
        const qint64 total = request.size > 0 ? request.size : request.plannedSize;
        onProgress(ModelDownloadProgress{ModelDownloadProgress::Stage::downloading, total * 42 / 100, total, 4.2e6});
        while (!stopped_)
            co_await QCoro::sleepFor(20ms);
        result.outcome = ModelDownloadResult::Outcome::paused;
        co_return result;
    }
    case Script::refused:
        result.message = ModelDownloadMessages::forHttpStatus(403, request.url.host());
        co_return result;
    case Script::succeeds: break;
    }
    const QString target = QDir(request.targetFolder).filePath(request.fileName);
    QDir().mkpath(request.targetFolder);
    if (!QFile::exists(target))
        QFile::copy(QStringLiteral(KAVREN_TEST_MODEL), target);
    onProgress(ModelDownloadProgress{ModelDownloadProgress::Stage::checking, request.plannedSize, request.plannedSize, 0});
    result.outcome = ModelDownloadResult::Outcome::installed;
    result.installedPath = QDir::toNativeSeparators(target);
    co_return result;
}

} // namespace kavren::screenshots
