#include "presentation/screens/main_shell/navigation_drawer.h"

#include "core/theme/app_theme.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace kavren {

NavigationDrawer::NavigationDrawer(QWidget* host) : QWidget(host)
{
    setAccessibleName(QStringLiteral("Navigation drawer"));
    slide_.setDuration(kSlideMs);
    slide_.setEasingCurve(QEasingCurve::OutCubic);
    connect(&slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        shown_ = value.toReal();
        place();
        update();
    });
    connect(&slide_, &QVariantAnimation::finished, this, [this] {
        if (!open_)
            hide();
    });
    host->installEventFilter(this);
    hide();
}

void NavigationDrawer::setPanel(QWidget* panel, int width)
{
    panel_ = panel;
    panelWidth_ = width;
    panel_->setParent(this);
    panel_->setFixedWidth(width);
    panel_->show();
    place();
}

QWidget* NavigationDrawer::takePanel()
{
    QWidget* panel = panel_;
    panel_ = nullptr;
    open_ = false;
    slide_.stop();
    shown_ = 0.0;
    hide();
    return panel;
}

void NavigationDrawer::openDrawer()
{
    if (open_ || !panel_)
        return;
    open_ = true;
    place();
    show();
    raise();
    slide_.stop();
    slide_.setStartValue(shown_);
    slide_.setEndValue(1.0);
    slide_.start();
    panel_->setFocus();
}

void NavigationDrawer::closeDrawer()
{
    if (!open_)
        return;
    open_ = false;
    slide_.stop();
    slide_.setStartValue(shown_);
    slide_.setEndValue(0.0);
    slide_.start();
}

bool NavigationDrawer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void NavigationDrawer::keyPressEvent(QKeyEvent* event)
{
    // The panel holds the focus while open, so its unused keys arrive here.
    if (event->key() == Qt::Key_Escape && open_) {
        event->accept();
        closeDrawer();
        return;
    }
    QWidget::keyPressEvent(event);
}

void NavigationDrawer::mousePressEvent(QMouseEvent* event)
{
    if (!panel_ || !panel_->geometry().contains(event->position().toPoint()))
        closeDrawer();
}

void NavigationDrawer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor scrim = AppTheme::current().scrim;
    scrim.setAlphaF(scrim.alphaF() * shown_);
    painter.fillRect(rect(), scrim);
}

void NavigationDrawer::place()
{
    setGeometry(parentWidget()->rect());
    if (panel_)
        panel_->setGeometry(qRound(-panelWidth_ * (1.0 - shown_)), 0, panelWidth_, height());
}

} // namespace kavren
