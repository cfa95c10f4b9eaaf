#pragma once

#include "domain/services/i_model_downloader.h"

namespace kavren::screenshots {

// Stands in for the network in the pictures of the model's download: a download of the manifest's size
// caught part-way, a refusal by the server, or a success that puts the test model in place.
class DemoModelDownloader : public IModelDownloader {
public:
    enum class Script { underWay, refused, succeeds };

    void setScript(Script script) { script_ = script; }

    QCoro::Task<ModelDownloadResult> download(ModelDownloadRequest request, ProgressListener onProgress) override;
    void pause() override { stopped_ = true; }
    void cancel() override { stopped_ = true; }

private:
    Script script_ = Script::underWay;
    bool stopped_ = false;
};

} // namespace kavren::screenshots
