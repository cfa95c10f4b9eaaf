#include "domain/entities/image_file_types.h"

#include <algorithm>

namespace kavren {

QString ImageFileTypes::extensionOf(const QString& path)
{
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot < slash)
        return {};
    return path.mid(dot).toLower();
}

bool ImageFileTypes::isSupportedExtension(const QString& path)
{
    const QString extension = extensionOf(path);
    return std::any_of(supportedExtensions.begin(), supportedExtensions.end(),
                       [&](const char* supported) { return extension == QLatin1String(supported); });
}

} // namespace kavren
