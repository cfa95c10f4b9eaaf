#pragma once

#include <optional>
#include <string>

namespace kavren::runner {

// Why no window can be opened on this machine, or nothing when a display is reachable. Qt's X11
// platform ends the process when it cannot connect, so the host asks first to fail with a clear line.
std::optional<std::string> displayProblem(int argc, char** argv);

} // namespace kavren::runner
