#include "presentation/screens/search/result_picture.h"

#include "core/theme/app_theme.h"
#include "core/theme/overlay_colors.h"
#include "core/theme/theme_icon.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace kavren {

namespace {
constexpr int kBadgeMargin = 10;
constexpr int kBadgeIcon = 14;
} // namespace

ResultPicture::ResultPicture(Fit fit, QWidget* parent) : QWidget(parent), fit_(fit)
{
    setMinimumSize(60, 60);
}

void ResultPicture::setImage(const QImage& image)
{
    image_ = image;
    update();
}

void ResultPicture::setBadge(const QString& text, bool strong)
{
    badge_ = text;
    strongBadge_ = strong;
    update();
}

void ResultPicture::setOutline(double width, bool strong)
{
    outline_ = width;
    strongOutline_ = strong;
    update();
}

void ResultPicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = QRectF(rect()).adjusted(outline_ / 2, outline_ / 2, -outline_ / 2, -outline_ / 2);
    QPainterPath shape;
    shape.addRoundedRect(box, radius_, radius_);
    painter.save();
    painter.setClipPath(shape);
    painter.fillPath(shape, AppTheme::current().faintFill);
    if (image_.isNull()) {
        const int side = std::min(48, int(std::min(box.width(), box.height()) / 2));
        const QRect icon(QPoint(int(box.center().x()) - side / 2, int(box.center().y()) - side / 2), QSize(side, side));
        themeIcon(QStringLiteral("image"), ColorRole::secondaryText).paint(&painter, icon);
    } else if (fit_ == Fit::fill) {
        const QSizeF covered = QSizeF(image_.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
        painter.drawImage(QRectF(box.center() - QPointF(covered.width() / 2, covered.height() / 2), covered), image_);
    } else {
        const QSizeF whole = QSizeF(image_.size()).scaled(box.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRectF(box.center() - QPointF(whole.width() / 2, whole.height() / 2), whole), image_);
    }
    painter.restore();

    if (outline_ > 0) {
        painter.setPen(QPen(AppTheme::color(strongOutline_ ? ColorRole::primary : ColorRole::border), outline_));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box, radius_, radius_);
    }

    if (badge_.isEmpty())
        return;
    QFont font = painter.font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 0.85);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const int iconSpace = strongBadge_ ? kBadgeIcon + 5 : 0;
    const QSize pill(metrics.horizontalAdvance(badge_) + iconSpace + 20, metrics.height() + 10);
    const QRectF badge(width() - kBadgeMargin - pill.width(), kBadgeMargin, pill.width(), pill.height());
    painter.setPen(QPen(strongBadge_ ? OverlayColors::frame() : OverlayColors::faintOutline(), strongBadge_ ? 1.5 : 1.0));
    painter.setBrush(OverlayColors::pill());
    painter.drawRoundedRect(badge, badge.height() / 2, badge.height() / 2);
    QRectF text = badge.adjusted(10, 0, -10, 0);
    if (strongBadge_) {
        const QRect icon(int(text.left()), int(badge.center().y()) - kBadgeIcon / 2, kBadgeIcon, kBadgeIcon);
        themeIcon(QStringLiteral("badge-check"), OverlayColors::frame()).paint(&painter, icon);
        text.setLeft(text.left() + iconSpace);
    }
    painter.setPen(OverlayColors::frame());
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, badge_);
}

} // namespace kavren
