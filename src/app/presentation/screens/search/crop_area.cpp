#include "presentation/screens/search/crop_area.h"

#include "presentation/screens/search/interactive_crop_overlay.h"
#include "presentation/widgets/image_loader.h"
#include "presentation/widgets/spinner.h"

#include <QPainter>
#include <QPainterPath>

namespace kavren {

namespace {
constexpr int kCornerRadius = 8;
}

CropArea::CropArea(ImageLoader& images, QWidget* parent)
    : QWidget(parent),
      images_(images),
      overlay_(new InteractiveCropOverlay(this)),
      spinner_(new Spinner(36, ColorRole::secondaryText, this))
{
    overlay_->hide();
    spinner_->hide();
    spinner_->setAccessibleName(QStringLiteral("Loading image"));
    setMinimumHeight(120);
    connect(&images_, &ImageLoader::loaded, this, [this](const ImageRequest& request, const QImage& image) {
        if (request != ImageRequest{path_, kDisplayWidth})
            return;
        image_ = image;
        placeOverlay();
        update();
        setState(State::ready);
    });
    connect(&images_, &ImageLoader::failed, this, [this](const ImageRequest& request) {
        if (request == ImageRequest{path_, kDisplayWidth})
            setState(State::failed);
    });
}

void CropArea::setImage(const QString& path)
{
    if (path == path_)
        return;
    path_ = path;
    image_ = QImage();
    overlay_->hide();
    update();
    setState(path.isEmpty() ? State::empty : State::loading);
    if (!path.isEmpty())
        images_.request(ImageRequest{path, kDisplayWidth});
}

void CropArea::setState(State state)
{
    spinner_->setVisible(state == State::loading);
    if (state == state_)
        return;
    state_ = state;
    Q_EMIT stateChanged(state);
}

void CropArea::setRotation(int degrees)
{
    if (degrees == rotation_)
        return;
    rotation_ = degrees;
    placeOverlay();
    update();
}

QRect CropArea::imageRect() const
{
    if (image_.isNull())
        return {};
    const bool quarter = rotation_ == 90 || rotation_ == 270;
    const QSize turned = quarter ? image_.size().transposed() : image_.size();
    const QSize fitted = turned.scaled(size(), Qt::KeepAspectRatio);
    return QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

void CropArea::paintEvent(QPaintEvent*)
{
    if (image_.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = imageRect();
    QPainterPath corners;
    corners.addRoundedRect(box, kCornerRadius, kCornerRadius);
    painter.setClipPath(corners);
    // Turn about the box's centre; a quarter turn draws the stored picture with its sides swapped.
    painter.translate(box.center());
    painter.rotate(rotation_);
    const bool quarter = rotation_ == 90 || rotation_ == 270;
    const QSizeF drawn = quarter ? box.size().transposed() : box.size();
    painter.drawImage(QRectF(QPointF(-drawn.width() / 2, -drawn.height() / 2), drawn), image_);
}

void CropArea::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QSize spinner = spinner_->sizeHint();
    spinner_->setGeometry(QRect(rect().center() - QPoint(spinner.width() / 2, spinner.height() / 2), spinner));
    placeOverlay();
}

void CropArea::placeOverlay()
{
    const QRect box = imageRect();
    overlay_->setGeometry(box);
    overlay_->setVisible(!box.isEmpty());
}

} // namespace kavren
