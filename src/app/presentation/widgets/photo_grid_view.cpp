#include "presentation/widgets/photo_grid_view.h"

#include "presentation/widgets/photo_card_delegate.h"
#include "presentation/widgets/photo_grid_model.h"

#include <QMouseEvent>
#include <QToolTip>

#include <cmath>

namespace kavren {

namespace {
// Long enough to let a burst of page changes or scroll steps pass, short against a page's decode time.
constexpr int kSettleMs = 10;
} // namespace

PhotoGridView::PhotoGridView(PhotoGridModel& model, QWidget* parent) : QListView(parent), model_(model)
{
    delegate_ = new PhotoCardDelegate(this);
    setItemDelegate(delegate_);
    setModel(&model_);
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setAccessibleName(QStringLiteral("Photos"));
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    viewport()->setCursor(Qt::PointingHandCursor);

    visibleRowsTimer_.setSingleShot(true);
    visibleRowsTimer_.setInterval(kSettleMs);
    connect(&visibleRowsTimer_, &QTimer::timeout, this, &PhotoGridView::requestVisibleThumbnails);
    tooltipTimer_.setSingleShot(true);
    tooltipTimer_.setInterval(kTooltipDelayMs);
    connect(&tooltipTimer_, &QTimer::timeout, this, &PhotoGridView::showPendingTooltip);

    // Rows that come, go or change may bring a waiting thumbnail into view; the scroll position stays.
    const auto rowsChanged = [this] { visibleRowsTimer_.start(); };
    connect(&model_, &QAbstractItemModel::rowsInserted, this, rowsChanged);
    connect(&model_, &QAbstractItemModel::rowsRemoved, this, rowsChanged);
    connect(&model_, &QAbstractItemModel::rowsMoved, this, rowsChanged);
    connect(&model_, &QAbstractItemModel::modelReset, this, rowsChanged);
    connect(&model_, &QAbstractItemModel::dataChanged, this, rowsChanged);
    connect(this, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { Q_EMIT photoClicked(index.data(PhotoGridModel::FilePathRole).toString()); });
}

QSize PhotoGridView::tileSize() const
{
    return PhotoCardDelegate::cardRect(QRect(QPoint(), gridSize())).size();
}

void PhotoGridView::resizeEvent(QResizeEvent* event)
{
    updateCellSize();
    QListView::resizeEvent(event);
    visibleRowsTimer_.start();
}

void PhotoGridView::updateCellSize()
{
    // As many columns as tiles of the largest allowed width need, then the width shared out evenly.
    const int available = viewport()->width();
    const int maxTile = width() < kNarrowBelow ? kMaxTileNarrow : kMaxTile;
    const int gap = PhotoCardDelegate::kGap;
    columns_ = std::max(1, static_cast<int>(std::ceil(double(available) / (maxTile + gap))));
    // One pixel to spare: the view wraps a row whose cells fill the width exactly.
    const int cellWidth = std::max(gap + 1, (available - 1) / columns_);
    const int tileWidth = cellWidth - gap;
    const QSize cell(cellWidth, static_cast<int>(std::lround(tileWidth / kTileRatio)) + gap);
    if (cell == gridSize())
        return;
    delegate_->setCellSize(cell);
    setGridSize(cell);
}

void PhotoGridView::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    visibleRowsTimer_.start();
}

void PhotoGridView::requestVisibleThumbnails()
{
    const QRect visible = viewport()->rect();
    int first = -1;
    int last = -1;
    for (int row = 0; row < model_.rowCount(); ++row) {
        if (!visualRect(model_.index(row)).intersects(visible))
            continue;
        if (first < 0)
            first = row;
        last = row;
    }
    if (first >= 0)
        model_.requestThumbnails(first, last);
}

void PhotoGridView::mouseMoveEvent(QMouseEvent* event)
{
    QListView::mouseMoveEvent(event);
    const QPoint position = event->position().toPoint();
    const QModelIndex index = indexAt(position);
    const bool overName = index.isValid() && PhotoCardDelegate::nameRect(visualRect(index)).contains(position);
    if (!overName) {
        hovered_ = QPersistentModelIndex();
        tooltipTimer_.stop();
        QToolTip::hideText();
        return;
    }
    if (index != hovered_) {
        hovered_ = index;
        QToolTip::hideText();
        tooltipTimer_.start();
    }
}

void PhotoGridView::leaveEvent(QEvent* event)
{
    hovered_ = QPersistentModelIndex();
    tooltipTimer_.stop();
    QListView::leaveEvent(event);
}

void PhotoGridView::showPendingTooltip()
{
    if (!hovered_.isValid())
        return;
    const QRect name = PhotoCardDelegate::nameRect(visualRect(hovered_));
    QToolTip::showText(viewport()->mapToGlobal(name.bottomLeft()), hovered_.data(PhotoGridModel::FilePathRole).toString(),
                       viewport(), name);
}

bool PhotoGridView::viewportEvent(QEvent* event)
{
    // The viewport narrows when the vertical scroll bar appears; the columns follow its width.
    if (event->type() == QEvent::Resize)
        updateCellSize();
    // The path appears on our own 500 ms timer, not on the platform's tooltip delay.
    if (event->type() == QEvent::ToolTip)
        return true;
    return QListView::viewportEvent(event);
}

} // namespace kavren
