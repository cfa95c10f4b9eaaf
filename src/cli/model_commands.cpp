#include "cli_commands.h"

#include "core/errors/error.h"
#include "core/utils/app_paths.h"
#include "domain/entities/model_source.h"
#include "infrastructure/ai/model_checker.h"
#include "infrastructure/ai/model_downloader.h"
#include "infrastructure/ai/model_installer.h"
#include "infrastructure/ai/model_manifest.h"
#include "progress_display.h"
#include "startup/embedding_model_loader.h"
#include "startup/setup_service_locator.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

namespace kavren::cli {

namespace {

void printReport(const ModelCheckReport& report)
{
    std::printf("Model file:  %s\n", qPrintable(report.path));
    std::printf("SHA-256:     %s\n", report.fingerprint ? qPrintable(*report.fingerprint) : "-");
    const ModelCheckReport::Finding* firstFailure = nullptr;
    for (const ModelCheckReport::Finding& finding : report.findings) {
        std::printf("%-12s %-7s %s\n", qPrintable(finding.subject + u':'), finding.passed ? "ok" : "FAILED",
                    qPrintable(finding.text));
        if (!finding.passed && !firstFailure)
            firstFailure = &finding;
    }
    if (report.testModel)
        std::printf("Test model:  yes, %s\n", testModelNote);
    if (firstFailure)
        std::printf("Verdict:     NOT USABLE: %s %s\n", qPrintable(firstFailure->subject.toLower()),
                    qPrintable(firstFailure->text));
    else
        std::printf("Verdict:     USABLE as the image model\n");
}

// Where the model went, and which file the program loads instead when one is looked at first.
void printInstalled(const QString& installedPath)
{
    std::printf("Installed:   %s\n", qPrintable(installedPath));
    const WiringOptions defaults;
    const QString installed = QFileInfo(installedPath).absoluteFilePath();
    for (const ModelPlace& candidate : EmbeddingModelLoader::candidatePlaces(QCoreApplication::applicationDirPath(),
                                                                            defaults.systemModelFolder)) {
        const QFileInfo place(candidate.path);
        if (place.absoluteFilePath() == installed)
            break;
        if (place.isFile()) {
            std::printf("Note:        %s is looked at first and is loaded instead\n",
                        qPrintable(place.absoluteFilePath()));
            break;
        }
    }
    std::printf("The program loads the model at its next start.\n");
}

} // namespace

QCoro::Task<int> runModelCheck(QString modelFile)
{
    const ModelCheckReport report = co_await ModelChecker::check(modelFile);
    printReport(report);
    co_return report.passed() ? success : failure;
}

QCoro::Task<int> runModelInstall(QString modelFile)
{
    ModelInstaller installer;
    const ModelInstallResult result = co_await installer.install(modelFile, AppPaths::modelFolder());
    printReport(result.check);
    if (!result.check.passed()) {
        printError(QStringLiteral("not installed: the model did not pass the check"));
        co_return failure;
    }
    if (result.error) {
        printError(QStringLiteral("not installed: ") + *result.error);
        co_return failure;
    }
    printInstalled(*result.installedPath);
    co_return success;
}

QCoro::Task<int> runModelDownload(QString url)
{
    ModelManifestEntry entry;
    try {
        entry = ModelManifest::load(ModelManifest::defaultPath()).defaultEntry();
    } catch (...) {
        printError(QStringLiteral("the model manifest cannot be used: ") + errorText(std::current_exception()));
        co_return failure;
    }
    const QUrl address(url.isEmpty() ? entry.urls.first() : url, QUrl::StrictMode);
    if (!address.isValid() || (address.scheme() != QLatin1String("https") && address.scheme() != QLatin1String("http"))) {
        printError(QStringLiteral("not a web address: ") + url);
        co_return usage;
    }
    std::printf("Model:       %s, %s\n", qPrintable(entry.title), qPrintable(entry.version));
    std::printf("Licence:     %s\n", qPrintable(entry.licence));
    std::printf("From:        %s\n", qPrintable(address.toString(QUrl::RemoveUserInfo)));
    std::fflush(stdout);
    ModelDownloader downloader;
    ModelDownloadResult result;
    {
        ProgressDisplay display(stderr);
        auto downloading = downloader.download(
            ModelDownloadRequest{address, AppPaths::modelFolder(), entry.fileName, entry.size, entry.expectedSize(),
                                 entry.sha256},
            [&display](const ModelDownloadProgress& progress) { display.show(progress); });
        result = co_await std::move(downloading);
    }
    if (result.check)
        printReport(*result.check);
    if (result.outcome != ModelDownloadResult::Outcome::installed) {
        printError(QStringLiteral("not downloaded: ") + result.message);
        co_return failure;
    }
    if (entry.sha256.isEmpty())
        std::printf("Note:        the manifest pins no SHA-256 yet; this file's is %s\n", qPrintable(*result.sha256));
    printInstalled(*result.installedPath);
    co_return success;
}

} // namespace kavren::cli
