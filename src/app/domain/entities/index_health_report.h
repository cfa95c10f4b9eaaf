#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace kavren {

// How healthy and how large the index is. The default value is the empty report shown before the
// first load and after a failed one.
struct IndexHealthReport {
    int totalCount = 0;
    int indexedCount = 0;
    int queuedCount = 0;
    int failedCount = 0;
    int deletedCount = 0;
    int unavailableCount = 0; // photos set aside on a disconnected drive or folder
    qint64 dbSizeBytes = 0; // the database file with its -wal and -shm files
    int thumbnailCount = 0;
    qint64 thumbnailBytes = 0;
    std::optional<QDateTime> lastIndexedAt;
    bool watcherActive = false;
    QStringList watchedFolders;
    QStringList disconnectedFolders; // library roots whose folder cannot be reached
    std::optional<QString> modelName;    // absent when no model is loaded
    std::optional<QString> modelVersion; // absent when no model is loaded
    bool embeddingsStale = false;
    int reembedCount = 0;

    // Share of the library's photos, those on a missing drive included, that are INDEXED and can be
    // reached, 0..100; 100 for an empty library.
    double healthPercentage() const;
    QString formattedDbSize() const { return formatBytes(dbSizeBytes); }
    QString formattedThumbnailSize() const { return formatBytes(thumbnailBytes); }
    QString formattedTotalStorage() const { return formatBytes(dbSizeBytes + thumbnailBytes); }

    // "512 B", "1.5 KB", "4.0 MB", "1.00 GB"; halves round up.
    static QString formatBytes(qint64 bytes);

    bool operator==(const IndexHealthReport&) const = default;
};

} // namespace kavren
