#include "presentation/screens/home/maker_banner.h"

#include "core/theme/app_theme.h"
#include "core/theme/theme_icon.h"
#include "core/utils/brand.h"
#include "core/utils/detached_task.h"
#include "core/utils/url_launcher_helper.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

#include <cmath>

namespace kavren {

namespace {
constexpr qreal kRadius = 12;
constexpr int kBadgeMargin = 10;
constexpr int kBadgeIcon = 12;

// The address as the badge shows it: the host alone.
QString shownAddress()
{
    return QUrl(brand::makerWebsite).host();
}
} // namespace

MakerBanner::MakerBanner(QWidget* parent) : QWidget(parent), picture_(brand::advertiseBanner)
{
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(shownAddress());
    setToolTip(brand::makerWebsite);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int MakerBanner::heightForWidth(int width) const
{
    return static_cast<int>(std::lround((width - 2 * kShadow) / kAspectRatio)) + 2 * kShadow;
}

QSize MakerBanner::sizeHint() const
{
    return {400, heightForWidth(400)};
}

QRect MakerBanner::pictureRect() const
{
    // The largest box of the ratio that fits, centred, so a layout that gives more height leaves no gap inside.
    const QRect room = rect().adjusted(kShadow, kShadow, -kShadow, -kShadow);
    QSize box(room.width(), static_cast<int>(std::lround(room.width() / kAspectRatio)));
    if (box.height() > room.height())
        box = QSize(static_cast<int>(std::lround(room.height() * kAspectRatio)), room.height());
    return QRect(room.topLeft() + QPoint((room.width() - box.width()) / 2, (room.height() - box.height()) / 2), box);
}

void MakerBanner::paintEvent(QPaintEvent*)
{
    const ThemeColors& colors = AppTheme::current();
    const ThemeColors& dark = AppTheme::colors(true);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = pictureRect();

    // Soft shadow: rings of fading dark, a little lower than the picture.
    painter.setPen(Qt::NoPen);
    for (int i = kShadow; i > 0; --i) {
        QColor shade(dark.pageBackground);
        shade.setAlpha(AppTheme::isDark() ? 10 : 6);
        painter.setBrush(shade);
        painter.drawRoundedRect(box.adjusted(-i, -i + 3, i, i + 3), kRadius + i, kRadius + i);
    }

    QPainterPath outline;
    outline.addRoundedRect(box, kRadius, kRadius);
    painter.save();
    painter.setClipPath(outline);
    if (!picture_.isNull()) {
        const QSizeF source = QSizeF(box.size()).scaled(picture_.size(), Qt::KeepAspectRatio);
        const QRectF sourceRect(QPointF((picture_.width() - source.width()) / 2, (picture_.height() - source.height()) / 2),
                                source);
        painter.drawPixmap(box, picture_, sourceRect);
    } else {
        painter.fillRect(box, colors.faintFill);
    }
    painter.restore();
    painter.setPen(QPen(colors.border, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);

    // The badge: always dark, the address in light text and the link icon in the accent colour.
    QFont font = painter.font();
    font.setPointSizeF(font.pointSizeF() * 0.8);
    font.setBold(true);
    painter.setFont(font);
    const QString address = shownAddress();
    const int textWidth = QFontMetrics(font).horizontalAdvance(address);
    const QSize badgeSize(textWidth + kBadgeIcon + 22, QFontMetrics(font).height() + 10);
    const QRectF badge(box.right() - kBadgeMargin - badgeSize.width(), box.top() + kBadgeMargin, badgeSize.width(),
                       badgeSize.height());
    QColor fill = dark.card;
    fill.setAlpha(225);
    painter.setPen(QPen(dark.border, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(badge, badge.height() / 2, badge.height() / 2);
    painter.setPen(dark.primary);
    const QRectF text = badge.adjusted(9, 0, -(kBadgeIcon + 13), 0);
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, address);
    const QRect icon(static_cast<int>(text.right()) + 4, static_cast<int>(badge.center().y()) - kBadgeIcon / 2,
                     kBadgeIcon, kBadgeIcon);
    themeIcon(QStringLiteral("external-link"), ColorRole::accent).paint(&painter, icon);
}

void MakerBanner::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        startDetached([]() -> QCoro::Task<> { co_await UrlLauncherHelper::openUrl(brand::makerWebsite); }());
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

} // namespace kavren
