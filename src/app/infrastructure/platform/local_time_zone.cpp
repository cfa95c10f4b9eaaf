/*
 * Points TZ at the system's zone file outside Windows, unless TZ is already set, even to nothing.
 */
#include "infrastructure/platform/local_time_zone.h"

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

namespace kavren {

void pinLocalTimeZone()
{
#ifndef _WIN32
    if (qEnvironmentVariableIsSet("TZ"))
        return;
    qputenv("TZ", QByteArrayLiteral(":/etc/localtime"));
    tzset();
#endif
}

} // namespace kavren
