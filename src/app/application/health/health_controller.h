#pragma once

#include "domain/entities/index_health_report.h"
#include "domain/entities/model_source.h"
#include "domain/entities/photo.h"
#include "domain/entities/reconciliation_result.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <optional>
#include <vector>

namespace kavren {

class IDesktopLauncher;
class IIndexHealthService;
class ILibraryIndexer;
class IModelActivator;
class IModelFileChooser;
class IModelInstaller;
class IPhotoRepository;

// Where a model file is installed, and the services that show that folder, choose a file, install it
// and bring it into use; without them the model actions do nothing.
struct ModelFiles {
    QString folder;
    IDesktopLauncher* launcher = nullptr;
    IModelFileChooser* chooser = nullptr;
    IModelInstaller* installer = nullptr;
    IModelActivator* activator = nullptr;
};

// State of the indexing and storage screen: the last health report, the failed photos and the
// maintenance actions. Lives for the process, so results of an action finished while the screen was
// left are shown on the next visit. No action raises; failures become log lines and cleared flags.
class HealthController : public QObject {
    Q_OBJECT

public:
    HealthController(IIndexHealthService& health, ILibraryIndexer& indexer, IPhotoRepository& photos,
                     ModelSource model = {}, ModelFiles modelFiles = {}, QObject* parent = nullptr);

    const IndexHealthReport& report() const { return report_; }
    // Up to 50, newest change first.
    const std::vector<Photo>& failedPhotos() const { return failedPhotos_; }
    bool isLoading() const { return isLoading_; }
    bool isReconciling() const { return isReconciling_; }
    const std::optional<ReconciliationResult>& lastReconciliation() const { return lastReconciliation_; }
    const ModelSource& modelSource() const { return model_; }
    // A model loaded while the program runs.
    void setModelSource(ModelSource model);
    // A short SHA-256 prefix of the loaded model file; absent without a model.
    std::optional<QString> modelFingerprint() const;

    const QString& modelFolder() const { return modelFiles_.folder; }
    bool isInstallingModel() const { return isInstallingModel_; }
    // What became of the last model file the user chose to install; none before the first.
    const std::optional<QString>& modelInstallMessage() const { return modelInstallMessage_; }

    QCoro::Task<> loadHealthReport();
    // Shows the per-user models folder in the file manager, creating it first.
    QCoro::Task<> openModelFolder();
    // Whether an installed model waits for a restart to be loaded.
    bool isRestartOffered() const { return restartOffered_; }

    // Lets the user pick a model file, checks it and copies it into the models folder, then loads it
    // or offers a restart.
    QCoro::Task<> installModelFile();
    void restartProgram();
    QCoro::Task<> retrySinglePhoto(qint64 id);
    QCoro::Task<> retryAllFailed();
    QCoro::Task<> purgeDeleted();
    // Returns at once while a reconciliation started here is running.
    QCoro::Task<> reconcileLibrary();

    // While a screen that shows the figures holds a follower (between begin and end), changes to the
    // library reload them quietly, at most once a refreshInterval. The indexer's progress is followed
    // by the controller itself; other sources (watched changes, drives that come and go) call
    // scheduleRefresh.
    void beginFollowing();
    void endFollowing();
    void scheduleRefresh();
    static constexpr std::chrono::milliseconds refreshInterval{1000};

Q_SIGNALS:
    void changed();

private:
    // Reads the report and the failed photos; leaves the busy flags alone.
    QCoro::Task<> readFigures();
    QCoro::Task<> refreshQuietly();
    // Loads a just installed model, or offers the restart that loads it.
    QCoro::Task<> bringIntoUse(QString installedPath);

    IIndexHealthService& health_;
    ILibraryIndexer& indexer_;
    IPhotoRepository& photos_;
    IndexHealthReport report_;
    std::vector<Photo> failedPhotos_;
    bool isLoading_ = false;
    bool isReconciling_ = false;
    std::optional<ReconciliationResult> lastReconciliation_;
    ModelSource model_;
    ModelFiles modelFiles_;
    bool isInstallingModel_ = false;
    std::optional<QString> modelInstallMessage_;
    bool restartOffered_ = false;
    int followers_ = 0;
    QTimer refreshTimer_;
};

} // namespace kavren
