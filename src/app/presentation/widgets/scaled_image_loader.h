#pragma once

#include <QCache>
#include <QImage>
#include <QObject>
#include <QSet>

namespace kavren {

// Decodes pictures at a given width on worker threads (upright, never larger than stored) and keeps
// the recent ones in a cache bounded by their bytes. The UI thread never decodes.
class ScaledImageLoader : public QObject {
    Q_OBJECT
public:
    explicit ScaledImageLoader(QObject* parent = nullptr);

    // Emits loaded or failed later, or loaded at once when the picture is cached. A request already
    // under way is not started again.
    void request(const QString& path, int width);

    // Decodes on the calling thread; null when the file holds no picture.
    static QImage decodeScaled(const QString& path, int width);

Q_SIGNALS:
    void loaded(const QString& path, const QImage& image);
    void failed(const QString& path);

private:
    QCache<QString, QImage> cache_;
    QSet<QString> pending_;
};

} // namespace kavren
