#pragma once

#include "infrastructure/camera/i_camera_capture_facility.h"

namespace kavren {

// Webcams through Qt Multimedia (GStreamer on Linux, Media Foundation on Windows).
class QtMultimediaCaptureFacility final : public ICameraCaptureFacility {
public:
    QCoro::Task<std::vector<CameraDescription>> availableCameras() override;
    std::unique_ptr<ICameraCaptureHandle> createCamera(CameraDescription description) override;
};

} // namespace kavren
