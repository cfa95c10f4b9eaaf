#include "presentation/screens/search/camera_frame_view.h"

#include "core/theme/overlay_colors.h"

#include <QPainter>
#include <QVideoFrame>

namespace kavren {

namespace {
constexpr QSize kUnknownPreview(640, 480);
constexpr int kGuideRadius = 12;
} // namespace

CameraFrameView::CameraFrameView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&sink_, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        frame_ = frame.toImage();
        update();
    });
}

void CameraFrameView::setPreviewSize(QSize size)
{
    previewSize_ = size;
    update();
}

void CameraFrameView::setCompact(bool compact)
{
    compact_ = compact;
    update();
}

QRect CameraFrameView::pictureRect() const
{
    const QSize reported = previewSize_.isEmpty() ? kUnknownPreview : previewSize_;
    const QSize landscape(std::max(reported.width(), reported.height()),
                          std::min(reported.width(), reported.height()));
    const QSize fitted = landscape.scaled(size(), Qt::KeepAspectRatio);
    return QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

QRect CameraFrameView::guideRect() const
{
    const int inset = compact_ ? kGuideInsetCompact : kGuideInset;
    return rect().adjusted(inset, inset, -inset, -inset);
}

void CameraFrameView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), OverlayColors::backdrop());
    if (!frame_.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRect box = pictureRect();
        const QSize shown = frame_.size().scaled(box.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRect(box.center() - QPoint(shown.width() / 2, shown.height() / 2), shown), frame_);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(OverlayColors::guide(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(guideRect()).adjusted(0.5, 0.5, -0.5, -0.5), kGuideRadius, kGuideRadius);
}

} // namespace kavren
