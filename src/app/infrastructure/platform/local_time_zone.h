#pragma once

namespace kavren {

// Makes local-time conversions cheap: on Linux, with TZ unset, the C library checks the system zone
// file on every conversion (two file-status calls each, a third of the time of reading photo rows).
// Naming the same zone file once keeps the same local time without the checks. A later change of the
// system's zone is then seen at the next start.
void pinLocalTimeZone();

} // namespace kavren
