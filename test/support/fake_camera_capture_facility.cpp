#include "support/fake_camera_capture_facility.h"

#include "core/errors/exceptions.h"

#include <QCoro/QCoroTimer>
#include <QFile>
#include <QFileInfo>

#include <chrono>

namespace kavren::test {

namespace {

using namespace std::chrono_literals;

class FakeCameraHandle final : public ICameraCaptureHandle {
public:
    FakeCameraHandle(FakeCameraCaptureFacility& facility, QString name)
        : facility_(facility), name_(std::move(name)) {}

    bool isInitialized() const override { return initialized_; }
    QSize previewSize() const override { return initialized_ ? QSize(1280, 720) : QSize(); }
    void setPreviewOutput(QObject*) override {}

    QCoro::Task<> initialize() override
    {
        co_await QCoro::sleepFor(0ms);
        if (facility_.failOpening)
            throw GeneralException(QStringLiteral("Fake camera %1 could not be opened").arg(name_));
        initialized_ = true;
    }

    QCoro::Task<QString> takePicture() override
    {
        co_await QCoro::sleepFor(0ms);
        if (facility_.captureSource.isEmpty())
            throw GeneralException(QStringLiteral("Fake camera %1 delivered no picture").arg(name_));
        const QString path = facility_.nextCapturePath();
        if (!QFile::copy(facility_.captureSource, path))
            throw GeneralException(QStringLiteral("Fake camera could not write %1").arg(path));
        co_return path;
    }

    QCoro::Task<> dispose() override
    {
        co_await QCoro::sleepFor(0ms);
        initialized_ = false;
        ++facility_.disposals;
    }

private:
    FakeCameraCaptureFacility& facility_;
    QString name_;
    bool initialized_ = false;
};

} // namespace

QCoro::Task<std::vector<CameraDescription>> FakeCameraCaptureFacility::availableCameras()
{
    co_await QCoro::sleepFor(0ms);
    if (failListing)
        throw GeneralException(QStringLiteral("Fake camera listing failed"));
    std::vector<CameraDescription> cameras;
    for (const QString& name : cameraNames)
        cameras.push_back({name, name.toUtf8()});
    co_return cameras;
}

std::unique_ptr<ICameraCaptureHandle> FakeCameraCaptureFacility::createCamera(CameraDescription description)
{
    openedCameras << description.name;
    return std::make_unique<FakeCameraHandle>(*this, description.name);
}

QString FakeCameraCaptureFacility::nextCapturePath()
{
    return captures_.filePath(QStringLiteral("capture_%1.%2")
                                  .arg(++captureCount_)
                                  .arg(QFileInfo(captureSource).suffix()));
}

} // namespace kavren::test
