#pragma once

#include <QDateTime>
#include <QString>

namespace kavren {

// One supported, non-empty file found by a folder scan.
struct DiscoveredFile {
    QString path; // absolute and normalised
    QString fileName;
    QString extension; // lower case, dot included
    qint64 size = 0;
    QDateTime modified;
};

} // namespace kavren
