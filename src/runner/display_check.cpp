#include "display_check.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace kavren::runner {

namespace {

// The platform Qt will choose: "-platform NAME" on the command line, then QT_QPA_PLATFORM, else X11.
std::string chosenPlatform(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0)
            return argv[i + 1];
    }
    const char* variable = std::getenv("QT_QPA_PLATFORM");
    return variable && *variable ? variable : "xcb";
}

// "-display NAME" on the command line, else DISPLAY.
const char* chosenDisplay(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-display") == 0)
            return argv[i + 1];
    }
    const char* variable = std::getenv("DISPLAY");
    return variable && *variable ? variable : nullptr;
}

} // namespace

std::optional<std::string> displayProblem(int argc, char** argv)
{
    const std::string platform = chosenPlatform(argc, argv);
    // Only X11 is checked here; other platforms (Wayland, offscreen, a platform list) report for themselves.
    if (platform != "xcb")
        return std::nullopt;
    const char* display = chosenDisplay(argc, argv);
    if (!display)
        return std::string("no display to open the window on (DISPLAY is not set)");
    xcb_connection_t* connection = xcb_connect(display, nullptr);
    const bool failed = xcb_connection_has_error(connection) != 0;
    xcb_disconnect(connection);
    if (failed)
        return std::string("cannot connect to the display ") + display;
    return std::nullopt;
}

} // namespace kavren::runner
