#include "presentation/widgets/thumbnail_loader.h"

#include <QFutureWatcher>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace kavren {

namespace {

// Runs on a worker: reads the file scaled to `width` (the reader scales while decoding where the format
// allows it). A null image means the file is missing or cannot be decoded.
QImage decodeAtWidth(const QString& path, int width)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (stored.isValid() && !stored.isEmpty())
        reader.setScaledSize(QSize(width, std::max(1, qRound(double(stored.height()) * width / stored.width()))));
    QImage image = reader.read();
    if (image.isNull())
        return {};
    if (image.width() != width)
        image = image.scaledToWidth(width, Qt::SmoothTransformation);
    // The premultiplied format is the one the raster painter draws without converting.
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

ThumbnailLoader::ThumbnailLoader(qint64 cacheBytes, QObject* parent)
    : QObject(parent), cache_(static_cast<qsizetype>(std::max<qint64>(1, cacheBytes / 1024)))
{
    pool_.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
}

ThumbnailLoader::~ThumbnailLoader()
{
    queue_.clear();
    pool_.waitForDone();
}

QString ThumbnailLoader::keyOf(const QString& path, int width)
{
    return QString::number(width) + QLatin1Char('|') + path;
}

void ThumbnailLoader::request(const QString& path, int width)
{
    const QString key = keyOf(path, width);
    if (const QImage* image = cache_.object(key)) {
        Q_EMIT loaded(path, *image);
        return;
    }
    if (pending_.contains(key))
        return;
    pending_.insert(key);
    queue_.push_back({path, width});
    startQueued();
}

QImage ThumbnailLoader::cached(const QString& path, int width) const
{
    const QImage* image = cache_.object(keyOf(path, width));
    return image ? *image : QImage();
}

void ThumbnailLoader::cancel(const QString& path, int width)
{
    const auto queued = std::find_if(queue_.begin(), queue_.end(),
                                     [&](const Request& request) { return request.path == path && request.width == width; });
    if (queued == queue_.end())
        return;
    queue_.erase(queued);
    pending_.remove(keyOf(path, width));
}

void ThumbnailLoader::startQueued()
{
    // No more decodes at a time than workers, so a dropped request never waits behind a started one.
    while (running_ < pool_.maxThreadCount() && !queue_.empty()) {
        const Request request = queue_.front();
        queue_.pop_front();
        ++running_;
        auto* watcher = new QFutureWatcher<QImage>(this);
        connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, request] {
            const QImage image = watcher->result();
            watcher->deleteLater();
            --running_;
            finish(request, image);
            startQueued();
        });
        watcher->setFuture(QtConcurrent::run(&pool_, decodeAtWidth, request.path, request.width));
    }
}

void ThumbnailLoader::finish(const Request& request, const QImage& image)
{
    const QString key = keyOf(request.path, request.width);
    pending_.remove(key);
    if (image.isNull()) {
        Q_EMIT failed(request.path);
        return;
    }
    cache_.insert(key, new QImage(image), static_cast<qsizetype>(std::max<qint64>(1, image.sizeInBytes() / 1024)));
    Q_EMIT loaded(request.path, image);
}

} // namespace kavren
