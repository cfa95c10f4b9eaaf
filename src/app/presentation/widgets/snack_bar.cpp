/*
 * Shows a message for a set time and keeps it placed while the host is resized. showMessage sets
 * the text, places the bar, then shows it and starts the timer that hides it; an event filter on
 * the host calls place() again.
 */
#include "presentation/widgets/snack_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>

namespace kavren {

namespace {
constexpr int kMargin = 16;
constexpr int kMaxWidth = 560;
} // namespace

SnackBar::SnackBar(QWidget* host) : QFrame(host)
{
    setProperty("snackBar", true);
    // Clicks pass through to the widgets beneath the bar.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    label_ = new QLabel(this);
    label_->setWordWrap(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(label_);
    hideTimer_.setSingleShot(true);
    connect(&hideTimer_, &QTimer::timeout, this, &QWidget::hide);
    host->installEventFilter(this);
    hide();
}

void SnackBar::showMessage(const QString& text, std::chrono::milliseconds duration)
{
    label_->setText(text);
    setAccessibleName(text);
    // Placed after the text is set, since the height depends on how it wraps.
    place();
    show();
    raise();
    // Starting a running timer restarts it, so a new message gets its full duration.
    hideTimer_.start(duration);
}

QString SnackBar::text() const
{
    return label_->text();
}

bool SnackBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        place();
    return QFrame::eventFilter(watched, event);
}

void SnackBar::place()
{
    const QWidget* host = parentWidget();
    // A host 400 wide gives 368, one 1000 wide gives the full 560.
    const int width = std::min(kMaxWidth, host->width() - 2 * kMargin);
    const int shownHeight = std::max(sizeHint().height(), layout()->totalHeightForWidth(width));
    setGeometry((host->width() - width) / 2, host->height() - shownHeight - kMargin, width, shownHeight);
}

} // namespace kavren
