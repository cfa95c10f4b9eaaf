#include "presentation/widgets/photo_card_delegate.h"

#include "core/theme/app_theme.h"
#include "core/theme/theme_icon.h"
#include "presentation/widgets/photo_grid_model.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace kavren {

namespace {
constexpr qreal kRadius = 12;
constexpr int kIconSize = 36;
constexpr int kTextPadding = 10;

// The part of the image that fills `target` when scaled to cover it, centred.
QRectF coverSource(const QSize& image, const QSizeF& target)
{
    const qreal scale = std::max(target.width() / image.width(), target.height() / image.height());
    const QSizeF source(target.width() / scale, target.height() / scale);
    return QRectF(QPointF((image.width() - source.width()) / 2, (image.height() - source.height()) / 2), source);
}
} // namespace

QRect PhotoCardDelegate::cardRect(const QRect& cell)
{
    return cell.adjusted(kGap / 2, kGap / 2, -kGap / 2, -kGap / 2);
}

QRect PhotoCardDelegate::nameRect(const QRect& cell)
{
    const QRect card = cardRect(cell);
    return QRect(card.left(), card.bottom() - kNameHeight + 1, card.width(), kNameHeight);
}

void PhotoCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const ThemeColors& colors = AppTheme::current();
    const QRectF card = QRectF(cardRect(option.rect)).adjusted(0.5, 0.5, -0.5, -0.5);
    const QRect name = nameRect(option.rect);
    const QRectF image(card.left(), card.top(), card.width(), name.top() - card.top());

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(card, kRadius, kRadius);
    painter->fillPath(outline, colors.card);

    painter->save();
    painter->setClipPath(outline);
    const auto state = static_cast<PhotoGridModel::ThumbnailState>(index.data(PhotoGridModel::ThumbnailStateRole).toInt());
    if (state == PhotoGridModel::ThumbnailState::ready) {
        const QImage thumbnail = index.data(PhotoGridModel::ThumbnailRole).value<QImage>();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(image, thumbnail, coverSource(thumbnail.size(), image.size()));
    } else {
        painter->fillRect(image, colors.faintFill);
        if (state == PhotoGridModel::ThumbnailState::broken) {
            const QRect icon(0, 0, kIconSize, kIconSize);
            themeIcon(QStringLiteral("image"), ColorRole::secondaryText)
                .paint(painter, icon.translated(image.center().toPoint() - icon.center()));
        }
    }
    painter->restore();

    const bool hovered = option.state & QStyle::State_MouseOver;
    painter->setPen(QPen(hovered ? colors.secondaryText : colors.border, 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(outline);

    painter->setPen(colors.primary);
    painter->setFont(option.font);
    const QRect text = name.adjusted(kTextPadding, 0, -kTextPadding, 0);
    const QString fileName = option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                           text.width());
    painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft, fileName);
    painter->restore();
}

QSize PhotoCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return cellSize_;
}

} // namespace kavren
