/*
 * Serves scaled pictures from a cache or decodes them on the global thread pool. A request is
 * answered from cache_ at once, joined to a decode listed in pending_, or started as a new one.
 * The worker touches neither container: the watcher brings its result back to the loader's thread,
 * where both are updated and the signal goes out.
 */
#include "presentation/widgets/scaled_image_loader.h"

#include "infrastructure/image/image_codec.h"

#include <QFutureWatcher>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace kavren {

namespace {

// The bound of the cache in bytes, as each picture is inserted at the cost of its pixel data.
constexpr qsizetype kCacheBytes = 96 * 1024 * 1024;

// The width is part of the key, so one file decoded at two widths has two entries.
QString keyOf(const QString& path, int width)
{
    return QString::number(width) + QLatin1Char('|') + path;
}

} // namespace

ScaledImageLoader::ScaledImageLoader(QObject* parent) : QObject(parent)
{
    cache_.setMaxCost(kCacheBytes);
}

QImage ScaledImageLoader::decodeScaled(const QString& path, int width)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(ImageCodec::allocationLimitMb);
    const QSize stored = reader.size();
    if (stored.isValid() && width > 0) {
        // The scaled size is in stored orientation; a quarter turn makes the stored height the width.
        const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
        // A photo stored 4000 x 3000 with a quarter turn is 3000 across; for width 320 it is read
        // at 427 x 320 and comes out 320 x 427.
        const int across = turned ? stored.height() : stored.width();
        if (across > width) {
            const double factor = double(width) / across;
            reader.setScaledSize(QSize(std::max(1, qRound(stored.width() * factor)),
                                       std::max(1, qRound(stored.height() * factor))));
        }
    }
    return reader.read();
}

void ScaledImageLoader::request(const QString& path, int width)
{
    const QString key = keyOf(path, width);
    if (const QImage* cached = cache_.object(key)) {
        Q_EMIT loaded(path, *cached);
        return;
    }
    if (pending_.contains(key))
        return;
    pending_.insert(key);
    // The watcher is this loader's child: a loader that goes first hears nothing more.
    auto* watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, path, key] {
        const QImage image = watcher->result();
        watcher->deleteLater();
        // Cleared before either signal, so a slot may ask for a failed picture again and start a
        // new decode.
        pending_.remove(key);
        if (image.isNull()) {
            Q_EMIT failed(path);
            return;
        }
        // The cache owns this copy and may delete it at once if it exceeds the whole budget, so
        // the signal below sends the local image.
        cache_.insert(key, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes()));
        Q_EMIT loaded(path, image);
    });
    // The worker captures copies and not the loader, so it can finish after the loader is gone.
    watcher->setFuture(QtConcurrent::run([path, width] { return decodeScaled(path, width); }));
}

} // namespace kavren
