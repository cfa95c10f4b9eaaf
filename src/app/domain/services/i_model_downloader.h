#pragma once

#include "domain/entities/model_download_progress.h"
#include "domain/entities/model_download_request.h"
#include "domain/entities/model_download_result.h"

#include <QCoro/QCoroTask>

#include <functional>

namespace kavren {

// Fetches a model file into a partial file beside its place, continuing an earlier partial file,
// checks it and moves it into place only when it passes. Never raises: failures are results.
class IModelDownloader {
public:
    using ProgressListener = std::function<void(const ModelDownloadProgress&)>;
    // Appended to the model's file name for the file being downloaded.
    static constexpr auto partialSuffix = ".download";

    virtual ~IModelDownloader() = default;

    virtual QCoro::Task<ModelDownloadResult> download(ModelDownloadRequest request, ProgressListener onProgress) = 0;
    // Ends the running download: a pause keeps the partial file, a cancel removes it.
    virtual void pause() = 0;
    virtual void cancel() = 0;
};

} // namespace kavren
