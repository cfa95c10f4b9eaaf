#pragma once

#include "infrastructure/camera/i_camera_capture_handle.h"

#include <QCamera>
#include <QCameraDevice>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QVideoSink>

namespace kavren {

// One webcam opened through Qt Multimedia at its highest resolution, without audio.
class QtMultimediaCameraHandle final : public ICameraCaptureHandle {
public:
    // A null device (unplugged since it was listed) fails at initialize.
    QtMultimediaCameraHandle(QString name, const QCameraDevice& device);

    bool isInitialized() const override { return initialized_; }
    QSize previewSize() const override { return previewSize_; }
    void setPreviewSink(QVideoSink* sink) override;

    QCoro::Task<> initialize() override;
    QCoro::Task<QString> takePicture() override;
    QCoro::Task<> dispose() override;

private:
    QString name_;
    QCameraDevice device_;
    QCamera camera_;
    QImageCapture imageCapture_;
    // Receives the frames until a screen asks for the preview: the first frame tells that the
    // camera really delivers pictures, and their size.
    QVideoSink firstFrameProbe_;
    QMediaCaptureSession session_; // last, so it lets go of the parts above before they die
    QSize previewSize_;
    bool initialized_ = false;
};

} // namespace kavren
