#pragma once

#include "domain/entities/crop_quad.h"
#include "domain/entities/crop_rect.h"

#include <QPointF>
#include <QPolygonF>
#include <QWidget>

#include <array>

namespace kavren {

class CropCornerHandle;

// The crop over the picture, in one of two shapes. As a rectangle (a ratio preset): the outside
// shaded, a white frame with a thirds grid and one handle at the bottom-right corner. As the print's
// four corners (the free preset): the outside of the quadrilateral shaded, its outline and thirds,
// and a handle on each corner that moves only that corner. It never changes the crop itself: each
// drag update proposes one, computed from the crop it was last given, and the owner decides.
class InteractiveCropOverlay : public QWidget {
    Q_OBJECT
public:
    explicit InteractiveCropOverlay(QWidget* parent = nullptr);

    void setCropRect(const CropRect& rect);
    CropRect cropRect() const { return rect_; }
    void setCropQuad(const CropQuad& quad);
    CropQuad cropQuad() const { return quad_; }
    // Whether the four corners are shown and dragged instead of the rectangle.
    void setCornersEditable(bool editable);
    bool cornersEditable() const { return cornersEditable_; }

    // The rectangle's box in this widget's pixels, and the handle's grab area at its corner.
    QRectF box() const;
    QRectF grabArea() const;
    // The quadrilateral in this widget's pixels, clockwise from the top left.
    QPolygonF outline() const;
    // The handle of corner 0 (top left) to 3 (bottom left).
    CropCornerHandle* cornerHandle(int corner) const { return handles_[std::size_t(corner)]; }

    // What a drag of (dx, dy) pixels proposes on an area of width × height.
    static CropRect moved(const CropRect& rect, double dx, double dy, double width, double height);
    static CropRect resized(const CropRect& rect, double dx, double dy, double width, double height);
    // The whole quadrilateral shifted, stopping at the area's edges without changing its shape.
    static CropQuad moved(const CropQuad& quad, double dx, double dy, double width, double height);
    // One corner moved within the area; the quadrilateral as it was when the move would fold it.
    static CropQuad cornerMoved(const CropQuad& quad, int corner, double dx, double dy, double width, double height);

    static constexpr int kHandleSize = 14;
    static constexpr int kGrabSize = 24;

Q_SIGNALS:
    void changed(const CropRect& proposed);
    void quadChanged(const CropQuad& proposed);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class Drag { none, move, resize };

    void paintRectangle(QPainter& painter);
    void paintQuad(QPainter& painter);
    void placeHandles();
    void proposeCorner(int corner, QPointF delta);

    CropRect rect_;
    CropQuad quad_;
    bool cornersEditable_ = false;
    std::array<CropCornerHandle*, 4> handles_;
    Drag drag_ = Drag::none;
    QPointF last_;
};

} // namespace kavren
