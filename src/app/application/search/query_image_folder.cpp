#include "application/search/query_image_folder.h"

#include "core/utils/app_paths.h"

#include <QDateTime>
#include <QDir>

namespace kavren {

QString QueryImageFolder::path()
{
    if (AppPaths::applicationSupportFolder().isEmpty())
        return QDir(QDir::tempPath()).filePath(QStringLiteral("Brennick/queries"));
    return AppPaths::queryFolder();
}

QString QueryImageFolder::newQueryPath()
{
    const QString folder = path();
    QDir().mkpath(folder);
    return QDir(folder).filePath(QStringLiteral("query_%1.jpg").arg(QDateTime::currentMSecsSinceEpoch()));
}

} // namespace kavren
