#pragma once

#include <QStringList>

#include <functional>

class QWidget;

namespace kavren {

// The application library's entry point, called by the host with its (still hidden) window and the
// program's arguments after the program name. Runs start-up (error hooks, log, wiring), then builds the
// root view into the window, lays it out at the window's size and calls `firstFrameReady`, so the host
// shows the window with its content and never empty. Returns at once; start-up continues in the
// event loop. The application reads no arguments of its own.
void startApplication(QWidget& window, QStringList arguments, std::function<void()> firstFrameReady);

} // namespace kavren
