#include "presentation/widgets/image_loader.h"

#include <QFutureWatcher>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace kavren {

namespace {

QString keyOf(const ImageRequest& request)
{
    return QString::number(request.width) + (request.enlarge ? QLatin1Char('+') : QLatin1Char('|')) + request.path;
}

// Runs on a worker. The reader scales while decoding where the format allows it; the scaled size is in
// stored orientation, so a quarter turn makes the stored height the width. A null image means the file
// is missing or holds no picture.
QImage decode(const ImageRequest& request, int allocationLimitMb)
{
    QImageReader reader(request.path);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(allocationLimitMb);
    const QSize stored = reader.size();
    if (stored.isValid() && !stored.isEmpty() && request.width > 0) {
        const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
        const int across = turned ? stored.height() : stored.width();
        if (across > request.width || request.enlarge)
            reader.setScaledSize(QSize(std::max(1, qRound(double(stored.width()) * request.width / across)),
                                       std::max(1, qRound(double(stored.height()) * request.width / across))));
    }
    QImage image = reader.read();
    if (image.isNull())
        return {};
    if (request.enlarge && image.width() != request.width)
        image = image.scaledToWidth(request.width, Qt::SmoothTransformation);
    // The premultiplied format is the one the raster painter draws without converting.
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

ImageLoader::ImageLoader(int allocationLimitMb, qint64 cacheBytes, QObject* parent)
    : QObject(parent), allocationLimitMb_(allocationLimitMb), cache_(static_cast<qsizetype>(std::max<qint64>(1, cacheBytes)))
{
    pool_.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
}

ImageLoader::~ImageLoader()
{
    queue_.clear();
    pool_.waitForDone();
}

void ImageLoader::request(const ImageRequest& request)
{
    const QString key = keyOf(request);
    if (const QImage* image = cache_.object(key)) {
        Q_EMIT loaded(request, *image);
        return;
    }
    if (pending_.contains(key))
        return;
    pending_.insert(key);
    queue_.push_back(request);
    startQueued();
}

QImage ImageLoader::cached(const ImageRequest& request) const
{
    const QImage* image = cache_.object(keyOf(request));
    return image ? *image : QImage();
}

void ImageLoader::cancel(const ImageRequest& request)
{
    const auto queued = std::find(queue_.begin(), queue_.end(), request);
    if (queued == queue_.end())
        return;
    queue_.erase(queued);
    pending_.remove(keyOf(request));
}

void ImageLoader::startQueued()
{
    // No more decodes at a time than workers, so a cancelled request never waits behind a started one.
    while (running_ < pool_.maxThreadCount() && !queue_.empty()) {
        const ImageRequest request = queue_.front();
        queue_.pop_front();
        ++running_;
        // The watcher is this loader's child: a loader that goes first hears nothing more.
        auto* watcher = new QFutureWatcher<QImage>(this);
        connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, request] {
            const QImage image = watcher->result();
            watcher->deleteLater();
            --running_;
            finish(request, image);
            startQueued();
        });
        watcher->setFuture(QtConcurrent::run(&pool_, decode, request, allocationLimitMb_));
    }
}

void ImageLoader::finish(const ImageRequest& request, const QImage& image)
{
    pending_.remove(keyOf(request));
    if (image.isNull()) {
        Q_EMIT failed(request);
        return;
    }
    cache_.insert(keyOf(request), new QImage(image), std::max<qsizetype>(1, image.sizeInBytes()));
    Q_EMIT loaded(request, image);
}

} // namespace kavren
