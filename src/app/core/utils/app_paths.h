#pragma once

#include <QString>

namespace kavren {

// Where the program keeps its files: the data folder and everything in it.
namespace AppPaths {

// Organisation and application name, which decide the per-user application-support folder.
void applyApplicationIdentity();

QString applicationSupportFolder();
QString dataFolder();
QString logFolder();
QString logFilePath();
QString databasePath();
QString vectorIndexPath();
QString thumbnailFolder();
QString queryFolder();

} // namespace AppPaths
} // namespace kavren
