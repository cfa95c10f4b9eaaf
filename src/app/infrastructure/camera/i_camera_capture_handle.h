#pragma once

#include "domain/services/i_camera_handle.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace kavren {

// The facility's object for one camera; only the camera service opens, shoots and releases.
class ICameraCaptureHandle : public ICameraHandle {
public:
    // Yields once the camera delivers pictures and the preview size is known.
    virtual QCoro::Task<> initialize() = 0;
    // Yields the path of a decodable picture file written by the facility.
    virtual QCoro::Task<QString> takePicture() = 0;
    // Releases the device so that it can be opened again.
    virtual QCoro::Task<> dispose() = 0;
};

} // namespace kavren
