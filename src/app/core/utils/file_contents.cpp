#include "core/utils/file_contents.h"

#include "core/errors/exceptions.h"

#include <QFile>

namespace kavren {

QByteArray readFileContents(const QString& path)
{
    QFile file(path);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw GeneralException(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    return bytes;
}

} // namespace kavren
