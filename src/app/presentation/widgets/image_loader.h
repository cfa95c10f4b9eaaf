#pragma once

#include "presentation/widgets/image_request.h"

#include <QCache>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>

#include <deque>

namespace kavren {

// The one way screens get pictures: files decoded upright at a given width on worker threads, kept in
// one cache bounded by bytes, so no screen decodes on the UI thread and a picture seen again shows at
// once. Shared by every screen; each listener picks out the requests it made.
class ImageLoader : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kDefaultCacheBytes = 96LL * 1024 * 1024;

    // allocationLimitMb: the largest picture, in decoded megabytes, the reader accepts.
    explicit ImageLoader(int allocationLimitMb, qint64 cacheBytes = kDefaultCacheBytes, QObject* parent = nullptr);
    ~ImageLoader() override;

    // Answers with loaded or failed: at once when the picture is cached, else after a worker decoded the
    // file (requests already queued or under way are not repeated).
    void request(const ImageRequest& request);
    // The cached picture, or a null image.
    QImage cached(const ImageRequest& request) const;
    // Forgets a request no worker has started, e.g. that of a row scrolled out of view; it is never
    // answered.
    void cancel(const ImageRequest& request);

Q_SIGNALS:
    void loaded(const kavren::ImageRequest& request, const QImage& image);
    void failed(const kavren::ImageRequest& request);

private:
    void startQueued();
    void finish(const ImageRequest& request, const QImage& image);

    const int allocationLimitMb_;
    QCache<QString, QImage> cache_; // cost in bytes
    std::deque<ImageRequest> queue_;
    QSet<QString> pending_; // keys queued or being decoded
    int running_ = 0;
    // Its own pool, so the destructor can wait for the decodes it started and no other work delays them.
    QThreadPool pool_;
};

} // namespace kavren
