#pragma once

#include <functional>

class QWidget;

namespace kavren {

// Runs action once, queued behind the first paint after the widget is first shown: a screen appears at
// once and fills in when what it asked for arrives. Nothing runs if the widget goes first.
void runAfterFirstShow(QWidget& widget, std::function<void()> action);

} // namespace kavren
