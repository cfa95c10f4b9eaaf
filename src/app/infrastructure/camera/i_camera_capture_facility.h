#pragma once

#include "infrastructure/camera/camera_description.h"
#include "infrastructure/camera/i_camera_capture_handle.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <vector>

namespace kavren {

// The platform's webcam access, behind which tests put a fake camera.
class ICameraCaptureFacility {
public:
    virtual ~ICameraCaptureFacility() = default;

    virtual QCoro::Task<std::vector<CameraDescription>> availableCameras() = 0;
    // A handle that opens the camera at its high resolution preset, without audio, once
    // initialised.
    virtual std::unique_ptr<ICameraCaptureHandle> createCamera(CameraDescription description) = 0;
};

} // namespace kavren
