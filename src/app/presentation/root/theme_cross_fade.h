#pragma once

#include <functional>

class QWidget;

namespace kavren {

// Changes the look of a shown widget with a cross-fade: a picture of the old look is laid over it and
// faded out over 200 ms while the new look is already underneath.
class ThemeCrossFade {
public:
    static constexpr int kDurationMs = 200;

    // Runs `change` at once; fades only when `target` is visible.
    static void run(QWidget& target, const std::function<void()>& change);
};

} // namespace kavren
