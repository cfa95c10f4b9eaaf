#pragma once

namespace kavren::bench {

// The process's resident set in megabytes (VmRSS), read from /proc; 0 where that is missing.
double residentMegabytes();

} // namespace kavren::bench
