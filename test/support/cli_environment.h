#pragma once

#include "support/temp_data_home.h"

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace kavren::test {

struct CliResult {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the command-line tool (or another program of the project) as a separate process on a data
// folder of its own (shared with this process, so a test can open the same database), a home and a
// cache folder of its own, and a working folder that holds the test model where the program looks for one.
class CliEnvironment {
public:
    explicit CliEnvironment(bool withModel = true);

    CliResult run(const QStringList& arguments, int timeoutMs = 300000) const;
    // Starts the tool and returns at once, for tests that stop it themselves.
    std::unique_ptr<QProcess> start(const QStringList& arguments, const QString& program = QStringLiteral(KAVREN_CLI)) const;

    QString workingFolder() const { return working_.path(); }
    QString homeFolder() const { return home_.filePath(QStringLiteral("home")); }
    QString cacheFolder() const { return home_.filePath(QStringLiteral("cache")); }

private:
    TempDataHome dataHome_;
    QTemporaryDir home_;
    QTemporaryDir working_;
};

} // namespace kavren::test
