#pragma once

#include <QString>
#include <QStringList>

namespace kavren::bench {

// Writes `count` distinct camera-sized JPEGs (textured, so that they compress like photographs)
// into nested folders below root; gives their paths in name order.
QStringList writePhotoArchive(const QString& root, int count, int width, int height);

// Writes `count` tiny files with a supported extension into a deep tree below root.
void writeDiscoveryTree(const QString& root, int count);

} // namespace kavren::bench
