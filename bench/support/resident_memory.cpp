/*
 * Takes memory figures of the running process from the kernel's text files under /proc/self, and
 * resets the peak through another file there.
 */
#include "resident_memory.h"

#include <QFile>

namespace kavren::bench {

namespace {

// A "Name:   1234 kB" line of /proc/self/status, in megabytes.
double statusMegabytes(const QByteArray& name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // A blank line would still hold its newline, so an empty result means the end; "VmRSS: 2048
    // kB" gives 2.
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

} // namespace

double residentMegabytes() { return statusMegabytes("VmRSS:"); }

double peakResidentMegabytes() { return statusMegabytes("VmHWM:"); }

void resetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

} // namespace kavren::bench
