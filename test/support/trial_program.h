#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QGuiApplication>

#include <memory>

namespace kavren::test {

// What every trial program starts with: an offscreen application under the program's identity (so
// it sees the data folder of the tools it puts on trial) and its options, parsed.
class TrialProgram {
public:
    TrialProgram(int& argc, char** argv, const QList<QCommandLineOption>& options);

    QString value(const QString& option) const { return parser_.value(option); }

private:
    std::unique_ptr<QGuiApplication> application_;
    QCommandLineParser parser_;
};

} // namespace kavren::test
