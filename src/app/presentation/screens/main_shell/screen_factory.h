#pragma once

#include "application/navigation/app_view.h"

#include <functional>

class QWidget;

namespace kavren {

struct ScreenContext;

// Builds the screen shown for a view; the shell calls it on every view change and when it crosses its
// width threshold, inside an ErrorBoundary.
using ScreenFactory = std::function<QWidget*(AppView view, const ScreenContext& context, QWidget* parent)>;

// The one place that knows which widget each view shows.
QWidget* createScreen(AppView view, const ScreenContext& context, QWidget* parent);

} // namespace kavren
