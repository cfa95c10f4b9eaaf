#pragma once

#include "domain/services/i_camera_service.h"
#include "infrastructure/camera/camera_description.h"
#include "infrastructure/camera/i_camera_capture_facility.h"

#include <memory>
#include <vector>

namespace kavren {

// The camera service over a capture facility (Qt Multimedia in the product). Openings are
// serialised by isInitializing: an overlapping call is dropped, not queued.
class QtCameraService final : public ICameraService {
public:
    explicit QtCameraService(std::unique_ptr<ICameraCaptureFacility> facility);

    QCoro::Task<QStringList> getAvailableCameras() override;
    QCoro::Task<> initializeCamera(int index) override;
    QCoro::Task<QString> capturePhoto() override;
    QCoro::Task<> disposeCamera() override;

    bool isInitialized() const override;
    std::shared_ptr<ICameraHandle> activeCamera() const override;
    bool isInitializing() const override { return isInitializing_; }

private:
    // Disposal errors are of no use to anyone once the camera is let go.
    static QCoro::Task<> release(std::shared_ptr<ICameraCaptureHandle> handle);

    std::unique_ptr<ICameraCaptureFacility> facility_; // outlives every handle it made
    std::vector<CameraDescription> devices_;
    // Shared so that a capture under way keeps its handle alive while another call replaces it.
    std::shared_ptr<ICameraCaptureHandle> activeCamera_;
    bool isInitializing_ = false;
};

} // namespace kavren
