#include "application/search/query_image_folder.h"

#include "core/utils/app_paths.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <map>

namespace kavren {

namespace {
// "query_1734530000000.jpg", "query_1734530000000_frame_verify.jpg": the search's time is its key.
const QRegularExpression& queryFileName()
{
    static const QRegularExpression name(QStringLiteral("^query_(\\d+)(_[a-z_]+)?\\.jpg$"));
    return name;
}

std::optional<qint64> searchOf(const QString& fileName)
{
    const QRegularExpressionMatch match = queryFileName().match(fileName);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toLongLong();
}
} // namespace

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

void QueryImageFolder::prune(int keep, const std::optional<QString>& shown)
{
    const QDir folder(path());
    std::map<qint64, QStringList, std::greater<>> searches; // newest first
    for (const QString& name : folder.entryList({QStringLiteral("query_*.jpg")}, QDir::Files))
        if (const auto search = searchOf(name))
            searches[*search] << name;
    const std::optional<qint64> kept = shown ? searchOf(QFileInfo(*shown).fileName()) : std::nullopt;
    int index = 0;
    for (const auto& [search, names] : searches) {
        if (index++ < keep || search == kept)
            continue;
        for (const QString& name : names)
            QFile::remove(folder.filePath(name));
    }
}

} // namespace kavren
