#include "infrastructure/camera/qt_camera_service.h"

#include "core/errors/exceptions.h"
#include "core/logging/app_logger.h"

#include <algorithm>
#include <utility>

namespace kavren {

namespace {
const QString tag = QStringLiteral("Camera");
}

QtCameraService::QtCameraService(std::unique_ptr<ICameraCaptureFacility> facility)
    : facility_(std::move(facility))
{
}

QCoro::Task<QStringList> QtCameraService::getAvailableCameras()
{
    try {
        devices_ = co_await facility_->availableCameras();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        AppLogger::warning(QStringLiteral("Failed to query camera devices: %1").arg(errorText(error)), error, tag);
        devices_.clear();
        co_return QStringList{};
    }
    AppLogger::info(QStringLiteral("Discovered %1 camera devices.").arg(devices_.size()), tag);
    QStringList names;
    for (const CameraDescription& device : devices_)
        names << device.name;
    co_return names;
}

QCoro::Task<> QtCameraService::initializeCamera(int index)
{
    if (isInitializing_)
        co_return;
    isInitializing_ = true;

    std::shared_ptr<ICameraCaptureHandle> opening;
    std::exception_ptr failure;
    try {
        if (devices_.empty())
            co_await getAvailableCameras();
        if (devices_.empty()) {
            AppLogger::info(QStringLiteral("No camera devices available to initialize."), tag);
            isInitializing_ = false;
            co_return;
        }
        // A copy: the list may be replaced while we wait below.
        const CameraDescription device = devices_[std::clamp(index, 0, int(devices_.size()) - 1)];
        if (std::shared_ptr<ICameraCaptureHandle> previous = std::exchange(activeCamera_, nullptr))
            co_await previous->dispose();

        AppLogger::info(QStringLiteral("Initializing camera: %1...").arg(device.name), tag);
        opening = facility_->createCamera(device);
        co_await opening->initialize();
        activeCamera_ = std::exchange(opening, nullptr);
        AppLogger::info(QStringLiteral("Camera %1 initialized successfully.").arg(device.name), tag);
        isInitializing_ = false;
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }

    AppLogger::severe(QStringLiteral("Error initializing camera %1").arg(index), failure, tag);
    // The half-opened camera is not active yet, so disposeCamera alone would leave it holding
    // the device.
    if (opening)
        co_await release(std::move(opening));
    co_await disposeCamera();
    isInitializing_ = false;
    std::rethrow_exception(failure);
}

QCoro::Task<QString> QtCameraService::capturePhoto()
{
    if (!isInitialized())
        throw StateError(QStringLiteral("Camera is not initialized. Call initializeCamera() first."));
    AppLogger::info(QStringLiteral("Capturing frame from camera..."), tag);
    const std::shared_ptr<ICameraCaptureHandle> camera = activeCamera_;
    QString path;
    try {
        path = co_await camera->takePicture();
    } catch (...) {
        AppLogger::severe(QStringLiteral("Failed to capture photo from camera"), std::current_exception(), tag);
        throw;
    }
    AppLogger::info(QStringLiteral("Captured photo: %1").arg(path), tag);
    co_return path;
}

QCoro::Task<> QtCameraService::disposeCamera()
{
    if (std::shared_ptr<ICameraCaptureHandle> camera = std::exchange(activeCamera_, nullptr))
        co_await release(std::move(camera));
    AppLogger::info(QStringLiteral("Camera disposed."), tag);
}

bool QtCameraService::isInitialized() const
{
    return activeCamera_ && activeCamera_->isInitialized();
}

std::shared_ptr<ICameraHandle> QtCameraService::activeCamera() const
{
    return activeCamera_;
}

QCoro::Task<> QtCameraService::release(std::shared_ptr<ICameraCaptureHandle> handle)
{
    try {
        co_await handle->dispose();
    } catch (...) {
    }
}

} // namespace kavren
