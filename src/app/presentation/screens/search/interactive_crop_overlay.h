#pragma once

#include "domain/entities/crop_rect.h"

#include <QPointF>
#include <QWidget>

namespace kavren {

// The crop rectangle over the picture: the outside shaded, a white frame with a thirds grid and one
// handle at the bottom-right corner. It never changes the rectangle itself: each drag update proposes
// one, computed from the rectangle it was last given, and the owner decides.
class InteractiveCropOverlay : public QWidget {
    Q_OBJECT
public:
    explicit InteractiveCropOverlay(QWidget* parent = nullptr);

    void setCropRect(const CropRect& rect);
    CropRect cropRect() const { return rect_; }

    // The rectangle's box in this widget's pixels, and the handle's grab area at its corner.
    QRectF box() const;
    QRectF grabArea() const;

    // What a drag of (dx, dy) pixels proposes on an area of width × height.
    static CropRect moved(const CropRect& rect, double dx, double dy, double width, double height);
    static CropRect resized(const CropRect& rect, double dx, double dy, double width, double height);

    static constexpr int kHandleSize = 14;
    static constexpr int kGrabSize = 24;

Q_SIGNALS:
    void changed(const CropRect& proposed);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class Drag { none, move, resize };

    CropRect rect_;
    Drag drag_ = Drag::none;
    QPointF last_;
};

} // namespace kavren
