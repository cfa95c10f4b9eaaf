#include "infrastructure/camera/qt_multimedia_capture_facility.h"

#include "infrastructure/camera/qt_multimedia_camera_handle.h"

#include <QCameraDevice>
#include <QMediaDevices>

namespace kavren {

QCoro::Task<std::vector<CameraDescription>> QtMultimediaCaptureFacility::availableCameras()
{
    std::vector<CameraDescription> cameras;
    for (const QCameraDevice& device : QMediaDevices::videoInputs())
        cameras.push_back({device.description(), device.id()});
    co_return cameras;
}

std::unique_ptr<ICameraCaptureHandle> QtMultimediaCaptureFacility::createCamera(CameraDescription description)
{
    // Looked up again: the camera may have been unplugged since it was listed.
    QCameraDevice device;
    for (const QCameraDevice& candidate : QMediaDevices::videoInputs())
        if (candidate.id() == description.id)
            device = candidate;
    return std::make_unique<QtMultimediaCameraHandle>(description.name, device);
}

} // namespace kavren
