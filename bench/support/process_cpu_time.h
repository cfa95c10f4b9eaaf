#pragma once

namespace kavren::bench {

// The processor time the process has used so far, user and system, in seconds, as /proc counts it.
double processCpuSeconds();

} // namespace kavren::bench
