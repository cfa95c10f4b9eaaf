#include "core/utils/app_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace kavren::AppPaths {

void applyApplicationIdentity()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Orbisk"));
    QCoreApplication::setApplicationName(QStringLiteral("Kavren"));
}

QString applicationSupportFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString dataFolder()
{
    return QDir(applicationSupportFolder()).filePath(QStringLiteral("Brennick"));
}

QString logFolder() { return QDir(dataFolder()).filePath(QStringLiteral("logs")); }
QString logFilePath() { return QDir(logFolder()).filePath(QStringLiteral("harrowby.log")); }
QString databasePath() { return QDir(dataFolder()).filePath(QStringLiteral("quillane.db")); }
QString vectorIndexPath() { return QDir(dataFolder()).filePath(QStringLiteral("vector_index.pvi")); }
QString thumbnailFolder() { return QDir(dataFolder()).filePath(QStringLiteral("thumbnails")); }
QString verificationCopyFolder() { return QDir(dataFolder()).filePath(QStringLiteral("verification")); }
QString queryFolder() { return QDir(dataFolder()).filePath(QStringLiteral("queries")); }
QString modelFolder() { return QDir(dataFolder()).filePath(QStringLiteral("models")); }

} // namespace kavren::AppPaths
