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
QString verificationCopyFolder();
QString queryFolder();
// Where a user without rights to the system folders puts the image model.
QString modelFolder();

} // namespace AppPaths
} // namespace kavren
