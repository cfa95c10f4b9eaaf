#pragma once

#include <QListView>
#include <QPersistentModelIndex>
#include <QTimer>

namespace kavren {

class PhotoCardDelegate;
class PhotoGridModel;

// A grid of photo cards over a PhotoGridModel: tiles at most 220 wide (160 when the grid is narrower
// than 600) with a width-to-height ratio of 0.85. Thumbnails are asked for only for the rows in view,
// once the view has settled (a single-shot timer coalesces scrolling, resizing and page changes). The
// file path shows as a tooltip after the name is hovered for 500 ms; a click reports the photo.
class PhotoGridView : public QListView {
    Q_OBJECT
public:
    static constexpr int kMaxTile = 220;
    static constexpr int kMaxTileNarrow = 160;
    static constexpr int kNarrowBelow = 600;
    static constexpr double kTileRatio = 0.85; // width to height
    static constexpr int kTooltipDelayMs = 500;

    explicit PhotoGridView(PhotoGridModel& model, QWidget* parent = nullptr);

    // The size of one card (without the gap between cards).
    QSize tileSize() const;

Q_SIGNALS:
    void photoClicked(const QString& filePath);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void updateCellSize();
    void requestVisibleThumbnails();
    void showPendingTooltip();

    PhotoGridModel& model_;
    PhotoCardDelegate* delegate_;
    QTimer visibleRowsTimer_;
    QTimer tooltipTimer_;
    QPersistentModelIndex hovered_;
    int columns_ = 1;
};

} // namespace kavren
