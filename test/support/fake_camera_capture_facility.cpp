#include "support/fake_camera_capture_facility.h"

#include "core/errors/exceptions.h"
#include "support/test_images.h"

#include <QCoro/QCoroTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>

#include <cstring>

#include <chrono>

namespace kavren::test {

namespace {

using namespace std::chrono_literals;

constexpr QSize kPreviewSize(1280, 720);

// A generated picture as a camera frame in memory.
QVideoFrame frameOf(const QImage& picture)
{
    const QImage pixels = picture.convertToFormat(QImage::Format_RGB32);
    QVideoFrame frame(QVideoFrameFormat(pixels.size(), QVideoFrameFormat::Format_BGRX8888));
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    for (int y = 0; y < pixels.height(); ++y)
        std::memcpy(frame.bits(0) + y * frame.bytesPerLine(0), pixels.constScanLine(y), pixels.width() * 4);
    frame.unmap();
    return frame;
}

class FakeCameraHandle final : public ICameraCaptureHandle {
public:
    FakeCameraHandle(FakeCameraCaptureFacility& facility, QString name)
        : facility_(facility), name_(std::move(name))
    {
        // A live picture: the same generated frame, several times a second.
        frames_.setInterval(100ms);
        QObject::connect(&frames_, &QTimer::timeout, [this] { deliverFrame(); });
    }

    bool isInitialized() const override { return initialized_; }
    QSize previewSize() const override { return initialized_ ? kPreviewSize : QSize(); }

    void setPreviewSink(QVideoSink* sink) override
    {
        ++facility_.previewAttachments;
        sink_ = sink;
        if (sink_) {
            deliverFrame();
            frames_.start();
        } else {
            frames_.stop();
        }
    }

    QCoro::Task<> initialize() override
    {
        co_await QCoro::sleepFor(facility_.openingTime);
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
        initialized_ = false;
        frames_.stop();
        ++facility_.disposals;
        // Done at once: a release started by a screen going away must not outlive the test.
        co_return;
    }

private:
    void deliverFrame()
    {
        if (!sink_)
            return;
        if (!frame_.isValid())
            frame_ = frameOf(patternImage(kPreviewSize.width(), kPreviewSize.height(), 3));
        sink_->setVideoFrame(frame_);
    }

    FakeCameraCaptureFacility& facility_;
    QString name_;
    bool initialized_ = false;
    QPointer<QVideoSink> sink_; // the screen's, which may go first
    QVideoFrame frame_;
    QTimer frames_;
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
