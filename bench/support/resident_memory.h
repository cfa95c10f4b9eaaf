#pragma once

namespace kavren::bench {

// The process's resident set in megabytes (VmRSS), read from /proc; 0 where that is missing.
double residentMegabytes();

// The highest resident set since the start or the last reset (VmHWM), in megabytes.
double peakResidentMegabytes();

// Starts the peak over from the present resident set.
void resetPeakResident();

} // namespace kavren::bench
