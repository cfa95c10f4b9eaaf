#pragma once

#include <QCache>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>

#include <deque>

namespace kavren {

// Decodes image files at a given width on worker threads and keeps the pictures in a cache bounded by
// bytes, so photo grids never decode on the UI thread and a page seen again shows at once.
class ThumbnailLoader : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kDefaultCacheBytes = 96LL * 1024 * 1024;

    explicit ThumbnailLoader(qint64 cacheBytes = kDefaultCacheBytes, QObject* parent = nullptr);
    ~ThumbnailLoader() override;

    // Answers with loaded or failed: at once when the picture is cached, else after a worker decoded the
    // file (requests already queued or under way are not repeated).
    void request(const QString& path, int width);
    // The cached picture, or a null image.
    QImage cached(const QString& path, int width) const;
    // Forgets a request no worker has started, e.g. that of a row the user scrolled away from.
    void cancel(const QString& path, int width);

Q_SIGNALS:
    void loaded(const QString& path, const QImage& image);
    void failed(const QString& path);

private:
    struct Request {
        QString path;
        int width;
    };
    void startQueued();
    void finish(const Request& request, const QImage& image);
    static QString keyOf(const QString& path, int width);

    QCache<QString, QImage> cache_; // cost in KiB
    std::deque<Request> queue_;
    QSet<QString> pending_; // keys queued or being decoded
    int running_ = 0;
    // Its own pool, so the destructor can wait for the decodes it started and no other work delays them.
    QThreadPool pool_;
};

} // namespace kavren
