#pragma once

#include <QWidget>

#include <vector>

namespace kavren {

// Tiles in rows: as many columns as fit tiles of at most the maximum width, all columns equally wide,
// the spacing between them, and each tile's height from its width and the ratio.
class ResultGrid : public QWidget {
    Q_OBJECT
public:
    struct Metrics {
        int maxTileWidth;
        int spacing;
        double widthToHeight;
    };

    explicit ResultGrid(QWidget* parent = nullptr);

    // Takes ownership of the tiles, replacing the ones before.
    void setTiles(const std::vector<QWidget*>& tiles);
    const std::vector<QWidget*>& tiles() const { return tiles_; }
    void setMetrics(Metrics metrics);

    // The tiles' rectangles for a given width.
    static std::vector<QRect> layout(int width, int count, Metrics metrics);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    std::vector<QWidget*> tiles_;
    Metrics metrics_{320, 16, 0.82};
};

} // namespace kavren
