#pragma once

#include "domain/services/i_camera_handle.h"

#include <QCoro/QCoroTask>
#include <QStringList>

#include <memory>

namespace kavren {

// The program's only access to the webcam: list, open one for preview and stills, release.
class ICameraService {
public:
    virtual ~ICameraService() = default;

    // Display names in the platform's order; empty when listing fails.
    virtual QCoro::Task<QStringList> getAvailableCameras() = 0;
    // Opens the camera at index (clamped to the cameras found), replacing an open one. A call
    // made while another runs returns at once. Fails when the camera cannot be opened.
    virtual QCoro::Task<> initializeCamera(int index) = 0;
    // The path of a still picture file; fails with a StateError when no camera is open.
    virtual QCoro::Task<QString> capturePhoto() = 0;
    // Never fails.
    virtual QCoro::Task<> disposeCamera() = 0;

    virtual bool isInitialized() const = 0;
    virtual std::shared_ptr<ICameraHandle> activeCamera() const = 0;
    virtual bool isInitializing() const = 0;
};

} // namespace kavren
