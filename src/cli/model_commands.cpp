#include "cli_commands.h"

#include "core/utils/app_paths.h"
#include "domain/entities/model_source.h"
#include "infrastructure/ai/model_checker.h"
#include "infrastructure/ai/model_installer.h"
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
    std::printf("Installed:   %s\n", qPrintable(*result.installedPath));
    const WiringOptions defaults;
    const QString installed = QFileInfo(*result.installedPath).absoluteFilePath();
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
    co_return success;
}

} // namespace kavren::cli
