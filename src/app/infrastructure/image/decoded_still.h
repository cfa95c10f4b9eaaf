#pragma once

#include "infrastructure/image/decoded_image.h"

#include <QDateTime>
#include <QFileInfo>
#include <QString>

#include <memory>

namespace kavren {

// A captured still decoded once, for the boundary detection and then the cut of the same search,
// with what its file looked like when it was read: a file changed since is decoded again.
struct DecodedStill {
    QString path;
    qint64 size = -1;
    QDateTime modified;
    std::shared_ptr<const DecodedImage> image;

    // Notes what the file at path looks like now, before it is read.
    static DecodedStill of(const QString& path)
    {
        const QFileInfo info(path);
        return DecodedStill{path, info.size(), info.lastModified(), nullptr};
    }

    // Whether the file at path is still the one this was decoded from.
    bool isOf(const QString& filePath) const
    {
        if (!image || filePath != path)
            return false;
        const QFileInfo info(filePath);
        return info.size() == size && info.lastModified() == modified;
    }
};

} // namespace kavren
