#include "core/theme/theme_icon_engine.h"

#include "core/theme/app_theme.h"

#include <QPainter>
#include <QSvgRenderer>

namespace kavren {

ThemeIconEngine::ThemeIconEngine(QByteArray svg, ThemeColour colour, std::optional<ThemeColour> checkedColour)
    : svg_(std::move(svg)), colour_(std::move(colour)), checkedColour_(std::move(checkedColour))
{
}

QColor ThemeIconEngine::colourFor(QIcon::Mode mode, QIcon::State state) const
{
    QColor colour = AppTheme::color(state == QIcon::On && checkedColour_ ? *checkedColour_ : colour_);
    if (mode == QIcon::Disabled)
        colour.setAlphaF(colour.alphaF() * 0.4f);
    return colour;
}

void ThemeIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state)
{
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    QPixmap image = pixmap(rect.size() * ratio, mode, state);
    image.setDevicePixelRatio(ratio);
    painter->drawPixmap(rect, image);
}

QPixmap ThemeIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    if (size.isEmpty())
        return {};
    const QColor colour = colourFor(mode, state);
    const QString cacheKey = QStringLiteral("%1x%2:%3").arg(size.width()).arg(size.height()).arg(colour.rgba());
    if (const auto found = cache_.constFind(cacheKey); found != cache_.constEnd())
        return *found;

    // QSvgRenderer has no CSS colour context, so currentColor is replaced in the text itself.
    QByteArray coloured = svg_;
    coloured.replace("currentColor", colour.name(QColor::HexRgb).toLatin1());
    QSvgRenderer renderer(coloured);
    QPixmap image(size);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setOpacity(colour.alphaF());
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    cache_.insert(cacheKey, image);
    return image;
}

QSize ThemeIconEngine::actualSize(const QSize& size, QIcon::Mode, QIcon::State)
{
    return size;
}

QIconEngine* ThemeIconEngine::clone() const
{
    return new ThemeIconEngine(svg_, colour_, checkedColour_);
}

QString ThemeIconEngine::key() const
{
    return QStringLiteral("KavrenThemeIconEngine");
}

bool ThemeIconEngine::isNull()
{
    return svg_.isEmpty();
}

} // namespace kavren
