#include "infrastructure/camera/qt_multimedia_camera_handle.h"

#include "core/errors/exceptions.h"

#include <QCameraFormat>
#include <QCoro/QCoroFuture>
#include <QDateTime>
#include <QDir>
#include <QPromise>
#include <QStandardPaths>
#include <QTimer>
#include <QVideoFrame>

#include <chrono>
#include <memory>

namespace kavren {

namespace {

using namespace std::chrono_literals;

// A webcam that has shown nothing by then is not going to.
constexpr auto startTimeout = 15s;
// Saving a still can take a moment at full resolution, but not this long.
constexpr auto captureTimeout = 15s;

// Settled by whichever signal reports first; later reports are ignored.
template <typename T>
class FirstOutcome {
public:
    FirstOutcome() { promise_->start(); }

    void succeed(const T& value) const
    {
        if (settled())
            return;
        promise_->addResult(value);
        promise_->finish();
    }

    void fail(const QString& message) const
    {
        if (settled())
            return;
        promise_->setException(std::make_exception_ptr(CameraFailure(message)));
        promise_->finish();
    }

    QFuture<T> future() const { return promise_->future(); }

private:
    bool settled() const { return promise_->future().isFinished(); }

    std::shared_ptr<QPromise<T>> promise_ = std::make_shared<QPromise<T>>();
};

// The largest picture the device offers; among equals the smoothest preview.
QCameraFormat highestResolution(const QCameraDevice& device)
{
    QCameraFormat best;
    const auto pixels = [](const QCameraFormat& format) {
        return qint64(format.resolution().width()) * format.resolution().height();
    };
    for (const QCameraFormat& format : device.videoFormats()) {
        if (best.isNull() || pixels(format) > pixels(best)
            || (pixels(format) == pixels(best) && format.maxFrameRate() > best.maxFrameRate()))
            best = format;
    }
    return best;
}

QString newCapturePath()
{
    static int sequence = 0; // two stills within one millisecond must not share a name
    const QString folder = QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
                               .filePath(QStringLiteral("kavren_captures"));
    if (!QDir().mkpath(folder))
        throw GeneralException(QStringLiteral("Cannot create folder %1").arg(folder));
    return QDir(folder).filePath(
        QStringLiteral("capture_%1_%2.jpg").arg(QDateTime::currentMSecsSinceEpoch()).arg(++sequence));
}

} // namespace

QtMultimediaCameraHandle::QtMultimediaCameraHandle(QString name, const QCameraDevice& device)
    : name_(std::move(name)), device_(device), camera_(device)
{
    const QCameraFormat format = highestResolution(device);
    if (!format.isNull())
        camera_.setCameraFormat(format);
    imageCapture_.setFileFormat(QImageCapture::JPEG);
    imageCapture_.setQuality(QImageCapture::VeryHighQuality);
    // No audio input is ever attached: the session records no sound.
    session_.setCamera(&camera_);
    session_.setImageCapture(&imageCapture_);
    session_.setVideoSink(&firstFrameProbe_);
}

void QtMultimediaCameraHandle::setPreviewSink(QVideoSink* sink)
{
    // Without a screen watching, the probe takes the frames again.
    session_.setVideoSink(sink ? sink : &firstFrameProbe_);
}

QCoro::Task<> QtMultimediaCameraHandle::initialize()
{
    if (device_.isNull())
        throw CameraFailure(QStringLiteral("Camera %1 is no longer connected").arg(name_));

    const FirstOutcome<QSize> firstFrame;
    QObject scope; // ends every connection below when this call ends
    QObject::connect(&firstFrameProbe_, &QVideoSink::videoFrameChanged, &scope,
                     [firstFrame](const QVideoFrame& frame) { firstFrame.succeed(frame.size()); });
    QObject::connect(&camera_, &QCamera::errorOccurred, &scope,
                     [firstFrame](QCamera::Error, const QString& text) { firstFrame.fail(text); });
    QTimer::singleShot(startTimeout, &scope, [firstFrame, name = name_] {
        firstFrame.fail(QStringLiteral("Camera %1 delivered no picture").arg(name));
    });
    camera_.start();

    const QFuture<QSize> started = firstFrame.future();
    previewSize_ = co_await started;
    initialized_ = true;
}

QCoro::Task<QString> QtMultimediaCameraHandle::takePicture()
{
    const QString path = newCapturePath();
    const FirstOutcome<QString> saved;
    const auto request = std::make_shared<int>(-1);
    QObject scope; // ends every connection below when this call ends
    QObject::connect(&imageCapture_, &QImageCapture::imageSaved, &scope,
                     [saved, request](int id, const QString& fileName) {
                         if (id == *request)
                             saved.succeed(fileName);
                     });
    // Id -1 is a refusal reported before the request got an id.
    QObject::connect(&imageCapture_, &QImageCapture::errorOccurred, &scope,
                     [saved, request](int id, QImageCapture::Error, const QString& text) {
                         if (id == *request || id == -1)
                             saved.fail(text);
                     });
    QTimer::singleShot(captureTimeout, &scope, [saved] { saved.fail(QStringLiteral("Camera saved no picture")); });

    *request = imageCapture_.captureToFile(path);
    if (*request == -1)
        saved.fail(QStringLiteral("Camera refused the capture: %1").arg(imageCapture_.errorString()));

    const QFuture<QString> written = saved.future();
    co_return co_await written;
}

QCoro::Task<> QtMultimediaCameraHandle::dispose()
{
    initialized_ = false;
    camera_.stop();
    session_.setCamera(nullptr);
    co_return;
}

} // namespace kavren
