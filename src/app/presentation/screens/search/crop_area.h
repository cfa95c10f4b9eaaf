#pragma once

#include <QImage>
#include <QWidget>

namespace kavren {

class InteractiveCropOverlay;
class ImageLoader;
class Spinner;

// The picture being cropped, fitted into the area without cutting and turned by the rotation, with
// the crop overlay laid exactly over the drawn picture: the shaded box is exactly what is searched.
class CropArea : public QWidget {
    Q_OBJECT
public:
    // Where the picture is: none asked for, being decoded (a spinner shows), drawn, or undecodable.
    enum class State { empty, loading, ready, failed };

    explicit CropArea(ImageLoader& images, QWidget* parent = nullptr);

    // Loads the picture off the UI thread; the overlay shows once it is drawn.
    void setImage(const QString& path);
    void setRotation(int degrees);

    InteractiveCropOverlay* overlay() const { return overlay_; }
    bool hasImage() const { return !image_.isNull(); }
    State state() const { return state_; }
    // Where the turned picture is drawn.
    QRect imageRect() const;

    static constexpr int kDisplayWidth = 1600;

Q_SIGNALS:
    void stateChanged(kavren::CropArea::State state);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeOverlay();
    void setState(State state);

    ImageLoader& images_;
    InteractiveCropOverlay* overlay_;
    Spinner* spinner_;
    QString path_;
    QImage image_;
    int rotation_ = 0;
    State state_ = State::empty;
};

} // namespace kavren
