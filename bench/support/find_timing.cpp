/*
 * Times one run of the system's find as a child process, from launch to exit, with its listing
 * thrown away.
 */
#include "find_timing.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

namespace kavren::bench {

qint64 findNs(const QString& root, bool status)
{
    QStringList arguments{root, QStringLiteral("-type"), QStringLiteral("f")};
    if (status)
        arguments << QStringLiteral("-printf") << QStringLiteral("%s %T@ %p\n");
    QProcess find;
    find.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    find.start(QStringLiteral("find"), arguments);
    // -1 lifts QProcess's default limit of 30 seconds, which a large tree could exceed.
    find.waitForFinished(-1);
    return timer.nsecsElapsed();
}

} // namespace kavren::bench
