#include "application/health/health_controller.h"

#include "application/health/i_model_file_chooser.h"
#include "application/model/i_model_activator.h"
#include "core/errors/app_failure.h"
#include "core/errors/error.h"
#include "core/logging/app_logger.h"
#include "core/utils/detached_task.h"
#include "domain/repositories/i_photo_repository.h"
#include "domain/services/i_desktop_launcher.h"
#include "domain/services/i_index_health_service.h"
#include "domain/services/i_library_indexer.h"
#include "domain/services/i_model_installer.h"

#include <QDir>

namespace kavren {

namespace {

const QString kTag = QStringLiteral("HealthController");
constexpr int kFailedPhotoLimit = 50;
constexpr int kShownFingerprintDigits = 12;

QString installMessage(const ModelInstallResult& result)
{
    if (result.error)
        return QStringLiteral("The model passed its check but could not be installed: ") + *result.error;
    for (const ModelCheckReport::Finding& finding : result.check.findings)
        if (!finding.passed)
            return QStringLiteral("Not installed: %1 %2").arg(finding.subject.toLower(), finding.text);
    return QStringLiteral("Not installed: the file is not a usable model");
}

} // namespace

HealthController::HealthController(IIndexHealthService& health, ILibraryIndexer& indexer, IPhotoRepository& photos,
                                   ModelSource model, ModelFiles modelFiles, QObject* parent)
    : QObject(parent), health_(health), indexer_(indexer), photos_(photos), model_(std::move(model)),
      modelFiles_(std::move(modelFiles))
{
    refreshTimer_.setSingleShot(true);
    refreshTimer_.setInterval(refreshInterval);
    connect(&refreshTimer_, &QTimer::timeout, this, [this] { startDetached(refreshQuietly()); });
    connect(&indexer_, &ILibraryIndexer::progress, this, &HealthController::scheduleRefresh);
}

QCoro::Task<> HealthController::openModelFolder()
{
    if (!modelFiles_.launcher)
        co_return;
    try {
        if (!QDir().mkpath(modelFiles_.folder))
            throw StorageFailure(QStringLiteral("Cannot create the folder ") + modelFiles_.folder);
        co_await modelFiles_.launcher->openFile(modelFiles_.folder);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        AppLogger::warning(QStringLiteral("Failed to open the models folder"), error, stackTraceOf(error), kTag);
    }
}

void HealthController::setModelSource(ModelSource model)
{
    model_ = std::move(model);
    Q_EMIT changed();
}

QCoro::Task<> HealthController::bringIntoUse(QString installedPath)
{
    bool loaded = false;
    if (modelFiles_.activator) {
        auto activating = modelFiles_.activator->activate(installedPath);
        const IModelActivator::Activation activation = co_await std::move(activating);
        loaded = activation == IModelActivator::Activation::loaded;
        restartOffered_ = !loaded;
    }
    modelInstallMessage_ = loaded ? QStringLiteral("Model installed at %1 and loaded; indexing starts.").arg(installedPath)
                                  : QStringLiteral("Model installed at %1. Restart Kavren to start indexing.").arg(installedPath);
}

void HealthController::restartProgram()
{
    if (modelFiles_.activator)
        modelFiles_.activator->restart();
}

QCoro::Task<> HealthController::installModelFile()
{
    if (!modelFiles_.chooser || !modelFiles_.installer || isInstallingModel_)
        co_return;
    isInstallingModel_ = true;
    Q_EMIT changed();
    try {
        const std::optional<QString> chosen = co_await modelFiles_.chooser->chooseModelFile();
        if (chosen) {
            const ModelInstallResult result = co_await modelFiles_.installer->install(*chosen, modelFiles_.folder);
            if (result.installedPath) {
                auto bringing = bringIntoUse(*result.installedPath);
                co_await std::move(bringing);
            }
            else
                modelInstallMessage_ = installMessage(result);
        }
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        AppLogger::warning(QStringLiteral("Failed to install a model file"), error, stackTraceOf(error), kTag);
        modelInstallMessage_ = QStringLiteral("The model could not be installed: ") + errorText(error);
    }
    isInstallingModel_ = false;
    Q_EMIT changed();
}

QCoro::Task<> HealthController::loadHealthReport()
{
    isLoading_ = true;
    Q_EMIT changed();
    co_await readFigures();
    isLoading_ = false;
    Q_EMIT changed();
}

QCoro::Task<> HealthController::readFigures()
{
    try {
        // The report's last step reads the photo figures without a wait, and the failed photos follow
        // at once, so the counts and the list always agree.
        report_ = co_await health_.getHealthReport();
        failedPhotos_ = co_await photos_.getFailedPhotos(kFailedPhotoLimit);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        AppLogger::warning(QStringLiteral("Failed to load health report"), error, stackTraceOf(error), kTag);
    }
}

QCoro::Task<> HealthController::refreshQuietly()
{
    co_await readFigures();
    Q_EMIT changed();
}

void HealthController::beginFollowing() { ++followers_; }

void HealthController::endFollowing()
{
    if (--followers_ == 0)
        refreshTimer_.stop();
}

void HealthController::scheduleRefresh()
{
    if (followers_ > 0 && !refreshTimer_.isActive())
        refreshTimer_.start();
}

std::optional<QString> HealthController::modelFingerprint() const
{
    if (!model_.fingerprint)
        return std::nullopt;
    return model_.fingerprint->left(kShownFingerprintDigits);
}

QCoro::Task<> HealthController::retrySinglePhoto(qint64 id)
{
    try {
        const bool indexed = co_await indexer_.retrySinglePhoto(id);
        if (indexed)
            std::erase_if(failedPhotos_, [id](const Photo& photo) { return photo.id == id; });
        co_await loadHealthReport();
    } catch (...) {
        // Silent by design: the refreshed figures show the outcome, and the store has logged the error.
    }
    Q_EMIT changed();
}

QCoro::Task<> HealthController::retryAllFailed()
{
    Q_EMIT changed();
    try {
        co_await indexer_.retryFailedPhotos();
        co_await loadHealthReport();
    } catch (...) {
        // Silent, as a single retry.
    }
    Q_EMIT changed();
}

QCoro::Task<> HealthController::purgeDeleted()
{
    try {
        co_await health_.purgeDeletedRecords();
        co_await loadHealthReport();
    } catch (...) {
        // Silent, as a retry.
    }
    Q_EMIT changed();
}

QCoro::Task<> HealthController::reconcileLibrary()
{
    if (isReconciling_)
        co_return;
    isReconciling_ = true;
    Q_EMIT changed();
    try {
        lastReconciliation_ = co_await health_.reconcileLibrary();
        co_await loadHealthReport();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        AppLogger::severe(QStringLiteral("Reconciliation failed"), error, stackTraceOf(error), kTag);
    }
    isReconciling_ = false;
    Q_EMIT changed();
}

} // namespace kavren
