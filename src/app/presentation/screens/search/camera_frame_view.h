#pragma once

#include <QImage>
#include <QVideoSink>
#include <QWidget>

namespace kavren {

// The camera's live picture on a near-black backdrop: a landscape box of the camera's preview size
// (640 × 480 while unknown) scaled to fit without cropping, and the framing guide over it.
class CameraFrameView : public QWidget {
    Q_OBJECT
public:
    explicit CameraFrameView(QWidget* parent = nullptr);

    // Where the camera sends its frames.
    QVideoSink* sink() { return &sink_; }
    void setPreviewSize(QSize size);
    void setCompact(bool compact);

    // The rectangle the picture is drawn in, and the framing guide's.
    QRect pictureRect() const;
    QRect guideRect() const;
    bool hasFrame() const { return !frame_.isNull(); }

    static constexpr int kGuideInset = 48;
    static constexpr int kGuideInsetCompact = 16;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVideoSink sink_;
    QImage frame_;
    QSize previewSize_;
    bool compact_ = false;
};

} // namespace kavren
