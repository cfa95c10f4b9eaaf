#pragma once

#include <QImage>
#include <QWidget>

namespace kavren {

class InteractiveCropOverlay;
class ScaledImageLoader;

// The picture being cropped, fitted into the area without cutting and turned by the rotation, with
// the crop overlay laid exactly over the drawn picture: the shaded box is exactly what is searched.
class CropArea : public QWidget {
    Q_OBJECT
public:
    explicit CropArea(QWidget* parent = nullptr);

    // Loads the picture off the UI thread; the overlay shows once it is drawn.
    void setImage(const QString& path);
    void setRotation(int degrees);

    InteractiveCropOverlay* overlay() const { return overlay_; }
    bool hasImage() const { return !image_.isNull(); }
    // Where the turned picture is drawn.
    QRect imageRect() const;

    static constexpr int kDisplayWidth = 1600;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeOverlay();

    ScaledImageLoader* loader_;
    InteractiveCropOverlay* overlay_;
    QString path_;
    QImage image_;
    int rotation_ = 0;
};

} // namespace kavren
