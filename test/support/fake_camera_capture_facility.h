#pragma once

#include "infrastructure/camera/i_camera_capture_facility.h"

#include <QStringList>
#include <QTemporaryDir>

#include <chrono>

namespace kavren::test {

// A capture facility without hardware; an open camera shows a generated picture. Every wait
// inside it really suspends (one event-loop turn), as a camera would, so overlapping calls can be
// tested.
class FakeCameraCaptureFacility final : public ICameraCaptureFacility {
public:
    // What the fake does.
    QStringList cameraNames;     // the cameras it lists
    bool failListing = false;
    bool failOpening = false;    // initialize fails
    QString captureSource;       // copied as each still; empty makes every capture fail
    std::chrono::milliseconds openingTime{0}; // how long initialize takes

    // What was asked of it.
    QStringList openedCameras;   // names given to createCamera, in order
    int disposals = 0;
    int previewAttachments = 0;  // calls of setPreviewSink on any of its handles

    QCoro::Task<std::vector<CameraDescription>> availableCameras() override;
    std::unique_ptr<ICameraCaptureHandle> createCamera(CameraDescription description) override;

    // Used by its handles.
    QString nextCapturePath();

private:
    QTemporaryDir captures_;
    int captureCount_ = 0;
};

} // namespace kavren::test
