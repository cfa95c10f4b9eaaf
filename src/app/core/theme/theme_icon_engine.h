#pragma once

#include "core/theme/theme_colors.h"

#include <QByteArray>
#include <QHash>
#include <QIconEngine>
#include <QPixmap>

#include <optional>

namespace kavren {

// Draws a stroke-only SVG icon (lucide's currentColor drawings) in a colour chosen at paint time: a
// role of the applied theme, so the icon follows theme changes, or a fixed colour. Rendered pixmaps
// are cached per size and colour (the size already includes the device pixel ratio).
class ThemeIconEngine : public QIconEngine {
public:
    // `checkedColour` is used for the On state (a checked button), e.g. the inverted text of a fill.
    ThemeIconEngine(QByteArray svg, ThemeColour colour, std::optional<ThemeColour> checkedColour = {});

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;
    QString key() const override;
    bool isNull() override;

private:
    QColor colourFor(QIcon::Mode mode, QIcon::State state) const;

    QByteArray svg_;
    ThemeColour colour_;
    std::optional<ThemeColour> checkedColour_;
    QHash<QString, QPixmap> cache_;
};

} // namespace kavren
