/*
 * Draws a determinate or sliding progress bar whose look follows from share_, active_, fill_ and
 * phase_. Each setter drops a call that changes nothing, stores the value and asks for a repaint;
 * those that alter the share or the activity also refresh the timer and the spoken description.
 * The timer only moves phase_, which paintEvent turns into the segment's place when there is no
 * share.
 */
#include "presentation/widgets/progress_line.h"

#include "core/theme/app_theme.h"

#include <QPainter>

#include <algorithm>

namespace kavren {

namespace {
constexpr int kFrameMs = 16;
constexpr int kPhaseStep = 12;      // one sweep in about 1.3 s
constexpr double kSegmentShare = 0.3;
} // namespace

ProgressLine::ProgressLine(int height, ColorRole fill, QWidget* parent) : QWidget(parent), fill_(fill)
{
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Progress"));
    describe();
    timer_.setInterval(kFrameMs);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // The remainder is carried over, so the slide keeps its pace at the wrap: 996 + 12 gives
        // 8, not 0.
        phase_ = (phase_ + kPhaseStep) % 1000;
        update();
    });
}

void ProgressLine::setShare(std::optional<double> share)
{
    // Clamping comes before the comparison, so 1.2 sent to a bar already at 1.0 counts as no
    // change.
    if (share)
        share = std::clamp(*share, 0.0, 1.0);
    if (share == share_)
        return;
    share_ = share;
    updateAnimation();
    describe();
    update();
}

void ProgressLine::setFill(ColorRole fill)
{
    if (fill == fill_)
        return;
    fill_ = fill;
    update();
}

void ProgressLine::setActive(bool active)
{
    if (active == active_)
        return;
    active_ = active;
    updateAnimation();
    describe();
    update();
}

// The percentage is cut, not rounded: a share of 0.999 reads as 99% done.
void ProgressLine::describe()
{
    // What a sighted user reads off the bar, for a screen reader.
    if (!active_)
        setAccessibleDescription(QString());
    else if (share_)
        setAccessibleDescription(QStringLiteral("%1% done").arg(static_cast<int>(*share_ * 100)));
    else
        setAccessibleDescription(QStringLiteral("In progress"));
}

void ProgressLine::updateAnimation()
{
    // A change made while hidden leaves the timer stopped; showEvent calls this again to start it.
    if (isIndeterminate() && isVisible())
        timer_.start();
    else
        timer_.stop();
}

void ProgressLine::showEvent(QShowEvent* event)
{
    updateAnimation();
    QWidget::showEvent(event);
}

void ProgressLine::hideEvent(QHideEvent* event)
{
    // Stopped outright because a minimised window gets a hide event while isVisible() stays true.
    timer_.stop();
    QWidget::hideEvent(event);
}

void ProgressLine::paintEvent(QPaintEvent*)
{
    if (!active_)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track = rect();
    const qreal radius = track.height() / 2;
    painter.setBrush(AppTheme::color(ColorRole::border));
    painter.drawRoundedRect(track, radius, radius);
    QRectF filled = track;
    if (share_) {
        filled.setWidth(track.width() * *share_);
    } else {
        // The segment enters at the left and leaves at the right; the track clips it.
        const qreal segment = track.width() * kSegmentShare;
        // With a track 200 wide the segment is 60: phase 0 puts it at -60, just out of sight, and
        // phase 500 at 70, the middle.
        filled = QRectF(-segment + (track.width() + segment) * phase_ / 1000.0, 0, segment, track.height());
        painter.setClipRect(track);
    }
    painter.setBrush(AppTheme::color(fill_));
    painter.drawRoundedRect(filled, radius, radius);
}

} // namespace kavren
