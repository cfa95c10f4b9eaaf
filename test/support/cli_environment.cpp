#include "support/cli_environment.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

namespace kavren::test {

CliEnvironment::CliEnvironment(bool withModel)
{
    QDir().mkpath(homeFolder());
    QDir().mkpath(cacheFolder());
    if (withModel) {
        QDir(working_.path()).mkpath(QStringLiteral("assets/models"));
        QFile::copy(QStringLiteral(KAVREN_TEST_FIXTURES "/models/clip_vit_b32.onnx"),
                    working_.filePath(QStringLiteral("assets/models/clip_vit_b32.onnx")));
    }
}

std::unique_ptr<QProcess> CliEnvironment::start(const QStringList& arguments, const QString& program) const
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome_.path());
    environment.insert(QStringLiteral("HOME"), homeFolder());
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), cacheFolder());
    process->setProcessEnvironment(environment);
    process->setWorkingDirectory(working_.path());
    process->start(program, arguments);
    process->waitForStarted();
    return process;
}

CliResult CliEnvironment::run(const QStringList& arguments, int timeoutMs) const
{
    const auto process = start(arguments);
    CliResult result;
    if (!process->waitForFinished(timeoutMs)) {
        process->kill();
        process->waitForFinished();
        result.err = QStringLiteral("timed out");
        return result;
    }
    result.exitCode = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    result.out = QString::fromLocal8Bit(process->readAllStandardOutput());
    result.err = QString::fromLocal8Bit(process->readAllStandardError());
    return result;
}

} // namespace kavren::test
