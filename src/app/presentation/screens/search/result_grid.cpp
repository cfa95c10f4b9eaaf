#include "presentation/screens/search/result_grid.h"

#include <QResizeEvent>

#include <cmath>

namespace kavren {

ResultGrid::ResultGrid(QWidget* parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ResultGrid::setTiles(const std::vector<QWidget*>& tiles)
{
    for (QWidget* tile : tiles_)
        tile->deleteLater();
    tiles_ = tiles;
    for (QWidget* tile : tiles_) {
        tile->setParent(this);
        tile->show();
    }
    place();
    updateGeometry();
}

void ResultGrid::setMetrics(Metrics metrics)
{
    metrics_ = metrics;
    place();
    updateGeometry();
}

std::vector<QRect> ResultGrid::layout(int width, int count, Metrics metrics)
{
    std::vector<QRect> rects;
    if (count == 0 || width <= 0)
        return rects;
    // The fewest columns whose tiles are at most the maximum wide.
    const int columns =
        std::max(1, int(std::ceil(double(width + metrics.spacing) / (metrics.maxTileWidth + metrics.spacing))));
    const int tileWidth = std::max(1, (width - metrics.spacing * (columns - 1)) / columns);
    const int tileHeight = int(std::round(tileWidth / metrics.widthToHeight));
    for (int i = 0; i < count; ++i) {
        const int row = i / columns;
        const int column = i % columns;
        rects.emplace_back(column * (tileWidth + metrics.spacing), row * (tileHeight + metrics.spacing), tileWidth,
                           tileHeight);
    }
    return rects;
}

int ResultGrid::heightForWidth(int width) const
{
    const std::vector<QRect> rects = layout(width, int(tiles_.size()), metrics_);
    return rects.empty() ? 0 : rects.back().bottom() + 1;
}

QSize ResultGrid::sizeHint() const
{
    return {metrics_.maxTileWidth, heightForWidth(metrics_.maxTileWidth)};
}

void ResultGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void ResultGrid::place()
{
    const std::vector<QRect> rects = layout(width(), int(tiles_.size()), metrics_);
    for (std::size_t i = 0; i < rects.size(); ++i)
        tiles_[i]->setGeometry(rects[i]);
    setMinimumHeight(heightForWidth(width()));
}

} // namespace kavren
