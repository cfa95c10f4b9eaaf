#include "presentation/root/theme_cross_fade.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>

namespace kavren {

void ThemeCrossFade::run(QWidget& target, const std::function<void()>& change)
{
    if (!target.isVisible() || target.size().isEmpty()) {
        change();
        return;
    }
    const QPixmap before = target.grab();
    change();

    auto* overlay = new QLabel(&target); // deletes itself when the fade ends
    overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    overlay->setPixmap(before);
    overlay->setGeometry(target.rect());
    auto* opacity = new QGraphicsOpacityEffect(overlay);
    overlay->setGraphicsEffect(opacity);
    overlay->show();
    overlay->raise();
    auto* fade = new QPropertyAnimation(opacity, "opacity", overlay);
    fade->setDuration(kDurationMs);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    QObject::connect(fade, &QPropertyAnimation::finished, overlay, &QObject::deleteLater);
    fade->start();
}

} // namespace kavren
