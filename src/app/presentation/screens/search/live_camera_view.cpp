#include "presentation/screens/search/live_camera_view.h"

#include "domain/services/i_camera_handle.h"
#include "presentation/screens/search/camera_control_bar.h"
#include "presentation/screens/search/camera_frame_view.h"

#include <QKeyEvent>

#include <algorithm>

namespace kavren {

namespace {
constexpr int kBarBottom = 24;
constexpr int kBarBottomCompact = 12;
constexpr int kBarSideCompact = 12;
} // namespace

LiveCameraView::LiveCameraView(QWidget* parent)
    : QWidget(parent), frames_(new CameraFrameView(this)), bar_(new CameraControlBar(this))
{
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Live camera picture"));
    // The guide and the picture take no pointer input; the bar lies above them.
    frames_->setAttribute(Qt::WA_TransparentForMouseEvents);
    bar_->raise();
    connect(bar_, &CameraControlBar::captureClicked, this, &LiveCameraView::captureRequested);
}

LiveCameraView::~LiveCameraView()
{
    showCamera(nullptr);
}

void LiveCameraView::showCamera(const std::shared_ptr<ICameraHandle>& camera)
{
    const std::shared_ptr<ICameraHandle> attached = camera_.lock();
    if (attached == camera)
        return;
    if (attached)
        attached->setPreviewSink(nullptr);
    camera_ = camera;
    if (camera) {
        frames_->setPreviewSize(camera->previewSize());
        camera->setPreviewSink(frames_->sink());
    }
}

void LiveCameraView::setCompact(bool compact)
{
    compact_ = compact;
    frames_->setCompact(compact);
    bar_->setCompact(compact);
    placeControlBar();
}

void LiveCameraView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        Q_EMIT captureRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

void LiveCameraView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    frames_->setGeometry(rect());
    placeControlBar();
}

void LiveCameraView::placeControlBar()
{
    QSize size = bar_->sizeHint();
    if (compact_)
        size.setWidth(std::min(size.width(), width() - 2 * kBarSideCompact));
    const int bottom = compact_ ? kBarBottomCompact : kBarBottom;
    bar_->setGeometry((width() - size.width()) / 2, height() - bottom - size.height(), size.width(), size.height());
}

} // namespace kavren
