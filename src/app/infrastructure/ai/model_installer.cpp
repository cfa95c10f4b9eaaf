#include "infrastructure/ai/model_installer.h"

#include "core/utils/worker.h"
#include "infrastructure/ai/model_checker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kavren {

namespace {

const QString kModelFileName = QStringLiteral("clip_vit_b32.onnx");

// The error, or none once the file is in place.
std::optional<QString> copyIntoPlace(const QString& source, const QString& folder, const QString& target)
{
    if (!QDir().mkpath(folder))
        return QStringLiteral("cannot create the folder %1").arg(folder);
    if (QFileInfo(source).canonicalFilePath() == QFileInfo(target).canonicalFilePath())
        return std::nullopt;
    const QString partial = target + QStringLiteral(".part");
    QFile::remove(partial);
    QFile copy(source);
    if (!copy.copy(partial))
        return QStringLiteral("cannot copy to %1: %2").arg(partial, copy.errorString());
    QFile::remove(target);
    if (!QFile::rename(partial, target)) {
        QFile::remove(partial);
        return QStringLiteral("cannot put the model at %1").arg(target);
    }
    return std::nullopt;
}

ModelInstallResult installNow(const QString& modelFile, const QString& modelFolder)
{
    ModelInstallResult result;
    result.check = ModelChecker::checkNow(modelFile);
    if (!result.check.passed())
        return result;
    const QString target = QDir(modelFolder).filePath(kModelFileName);
    result.error = copyIntoPlace(modelFile, modelFolder, target);
    if (!result.error)
        result.installedPath = QDir::toNativeSeparators(target);
    return result;
}

} // namespace

QCoro::Task<ModelInstallResult> ModelInstaller::install(QString modelFile, QString modelFolder)
{
    auto work = runOnWorker([modelFile, modelFolder] { return installNow(modelFile, modelFolder); });
    co_return co_await std::move(work);
}

} // namespace kavren
