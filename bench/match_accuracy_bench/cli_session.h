#pragma once

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

namespace kavren::bench {

// Runs kavren-cli as its own process on a temporary data folder (XDG_DATA_HOME) and from a working
// folder that holds the test model where the tool looks for one; both are removed at the end.
class CliSession {
public:
    CliSession(QString program, const QString& model);

    // The tool's standard output; its standard error goes to ours. Throws std::runtime_error when
    // the tool cannot start or crashes; exitCode receives its status.
    QByteArray run(const QStringList& arguments, int& exitCode) const;

private:
    QString program_;
    QTemporaryDir root_;
};

} // namespace kavren::bench
