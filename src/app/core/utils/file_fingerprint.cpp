#include "core/utils/file_fingerprint.h"

#include <QCryptographicHash>
#include <QFile>

namespace kavren {

QString fileFingerprint(const QString& path, int length)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex().left(length));
}

} // namespace kavren
