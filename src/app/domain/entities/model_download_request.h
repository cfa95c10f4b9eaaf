#pragma once

#include <QString>
#include <QUrl>

namespace kavren {

// One model file to fetch and where it goes once it has passed its checks.
struct ModelDownloadRequest {
    QUrl url;
    QString targetFolder;
    QString fileName;
    qint64 size = 0;         // exact size in bytes; 0 when not pinned
    qint64 plannedSize = 0;  // the size the free-space check plans with before the server tells
    QString sha256;          // lower-case hex; empty when not pinned
};

} // namespace kavren
