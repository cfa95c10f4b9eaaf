#pragma once

#include "application/model/i_model_activator.h"
#include "domain/entities/model_download_progress.h"
#include "domain/entities/model_manifest_entry.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QUrl>

#include <optional>

namespace kavren {

class IModelDownloader;
class SettingsController;

// The window's download of the image model named by the manifest: started, paused, resumed (also in a
// later run, from the partial file left behind) and cancelled by the user; afterwards the model is
// loaded at once when that is safe, or a restart is offered. The address is the user's mirror setting
// when set, else the manifest's.
class ModelDownloadController : public QObject {
    Q_OBJECT
public:
    enum class State { idle, downloading, checking, loading, paused, failed, loaded, restartNeeded };

    struct Collaborators {
        IModelDownloader& downloader;
        IModelActivator& activator;
        SettingsController& settings;
    };

    ModelDownloadController(ModelManifestEntry entry, QString modelFolder, Collaborators collaborators,
                            QObject* parent = nullptr);

    State state() const { return state_; }
    const ModelManifestEntry& entry() const { return entry_; }
    const ModelDownloadProgress& progress() const { return progress_; }
    // Why the last download failed, in the studio's words; empty otherwise.
    const QString& message() const { return message_; }
    // The SHA-256 of the downloaded model when the manifest pins none yet, to be shown and recorded.
    const std::optional<QString>& recordedSha256() const { return recordedSha256_; }
    // The address a download uses now.
    QUrl address() const;
    // Seconds until the download is done at the current speed; absent while unknown.
    std::optional<qint64> secondsLeft() const;
    bool isBusy() const { return state_ == State::downloading || state_ == State::checking || state_ == State::loading; }

    // Starts or resumes; does nothing while a download runs.
    QCoro::Task<> download();
    void pause();
    void cancel();
    void restartProgram();

Q_SIGNALS:
    void changed();

private:
    QString partialPath() const;
    void setState(State state);

    ModelManifestEntry entry_;
    QString modelFolder_;
    IModelDownloader& downloader_;
    IModelActivator& activator_;
    SettingsController& settings_;
    State state_ = State::idle;
    ModelDownloadProgress progress_;
    QString message_;
    std::optional<QString> recordedSha256_;
};

} // namespace kavren
