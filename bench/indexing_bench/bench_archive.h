#pragma once

#include <QString>
#include <QStringList>

namespace kavren::bench {

// Writes `count` distinct camera-sized JPEGs (textured, so that they compress like photographs)
// into nested folders below root; gives their paths in name order.
QStringList writePhotoArchive(const QString& root, int count, int width, int height);

// The path of the i-th photo of a large archive: shoots of 10 cards of 100 files each.
QString archivePhotoPath(const QString& root, int i);

// Writes `count` tiny files with a supported extension into a deep tree below root.
void writeDiscoveryTree(const QString& root, int count);

} // namespace kavren::bench
