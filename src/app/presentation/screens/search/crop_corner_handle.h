#pragma once

#include <QPointF>
#include <QWidget>

namespace kavren {

// One corner of the print on the crop step: a round handle moved by dragging it or, once it has the
// focus (Tab), by the arrow keys (Shift for fine steps). It only reports moves; the owner decides.
class CropCornerHandle : public QWidget {
    Q_OBJECT
public:
    CropCornerHandle(const QString& name, QWidget* parent);

    // Centres the handle on a point of the parent, kept whole inside the parent so it stays grabbable.
    void placeAt(QPointF point);

    static constexpr int kGrabSize = 28;
    static constexpr int kDotRadius = 8;
    // An arrow key moves the corner by this fraction of the parent's width or height.
    static constexpr double kKeyStep = 0.01;
    static constexpr double kFineKeyStep = 0.002;

Q_SIGNALS:
    // A move of the corner in the parent's pixels.
    void dragged(QPointF delta);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool dragging_ = false;
    QPointF last_; // in global coordinates: the handle itself moves while it is dragged
};

} // namespace kavren
