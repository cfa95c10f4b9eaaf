#pragma once

#include <QString>
#include <QtGlobal>

namespace kavren {

// Where a photo's file is: all that a check of the files on disk needs of its row.
struct PhotoLocation {
    qint64 id = 0;
    qint64 rootId = 0;
    QString filePath;
};

} // namespace kavren
