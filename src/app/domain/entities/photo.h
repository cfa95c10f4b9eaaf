#pragma once

#include "domain/entities/photo_status.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace kavren {

// One image file known to the library; mirrors a row of the photos table.
struct Photo {
    std::optional<qint64> id;
    qint64 rootId = 0;
    QString filePath;
    QString fileName;
    QString extension;
    std::optional<qint64> fileSize;
    std::optional<QDateTime> modifiedAt;
    std::optional<int> width;
    std::optional<int> height;
    std::optional<QString> fileHash;
    std::optional<QString> perceptualHash;
    std::optional<QString> thumbnailPath;
    std::optional<QString> embeddingKey;
    PhotoStatus status = PhotoStatus::queued;
    std::optional<QString> errorMessage;
    std::optional<QDateTime> indexedAt;
    QDateTime createdAt;
    QDateTime updatedAt;

    static Photo fromMap(const QVariantMap& row);
    // Every column; "id" only when the photo has one, absent values as null.
    QVariantMap toMap() const;
};

} // namespace kavren
