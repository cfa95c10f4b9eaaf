#include "cli_session.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <stdexcept>

namespace kavren::bench {

CliSession::CliSession(QString program, const QString& model) : program_(std::move(program))
{
    const QDir root(root_.path());
    if (!root_.isValid() || !root.mkpath(QStringLiteral("data")) || !root.mkpath(QStringLiteral("work/assets/models")) ||
        !QFile::copy(model, root.filePath(QStringLiteral("work/assets/models/clip_vit_b32.onnx"))))
        throw std::runtime_error("cannot prepare the tool's folders with the model " + model.toStdString());
}

QByteArray CliSession::run(const QStringList& arguments, int& exitCode) const
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), QDir(root_.path()).filePath(QStringLiteral("data")));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(QDir(root_.path()).filePath(QStringLiteral("work")));
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program_, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit)
        throw std::runtime_error("kavren-cli " + arguments.value(0).toStdString() + " did not finish: " +
                                 process.errorString().toStdString());
    exitCode = process.exitCode();
    return process.readAllStandardOutput();
}

} // namespace kavren::bench
