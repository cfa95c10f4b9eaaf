#include "infrastructure/image/verification_copy_store.h"

#include "core/errors/exceptions.h"
#include "infrastructure/image/image_codec.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QtEndian>

#include <filesystem>

namespace kavren {

namespace {

// A copy is this header, then the grey picture as a JPEG.
constexpr char magic[4] = {'K', 'V', 'C', '1'};
constexpr qsizetype headerSize = 4 + 8 + 8;
// Grey JPEG quality: the features and the pixel comparison see no difference from the original's
// reading at this quality, at about a fifth of the bytes of the raw pixels.
constexpr int copyQuality = 90;

QByteArray header(const VerificationCopyStore::Stamp& stamp)
{
    QByteArray bytes(magic, 4);
    bytes.resize(headerSize);
    qToLittleEndian<qint64>(stamp.size, bytes.data() + 4);
    qToLittleEndian<qint64>(stamp.modifiedMs, bytes.data() + 12);
    return bytes;
}

std::optional<VerificationCopyStore::Stamp> stampOf(const QByteArray& bytes)
{
    if (bytes.size() < headerSize || !bytes.startsWith(QByteArrayView(magic, 4)))
        return std::nullopt;
    return VerificationCopyStore::Stamp{qFromLittleEndian<qint64>(bytes.constData() + 4),
                                        qFromLittleEndian<qint64>(bytes.constData() + 12)};
}

} // namespace

std::optional<VerificationCopyStore::Stamp> VerificationCopyStore::Stamp::of(const QString& photoPath)
{
    const QFileInfo info(photoPath);
    if (!info.isFile())
        return std::nullopt;
    return Stamp{info.size(), info.lastModified().toMSecsSinceEpoch()};
}

VerificationCopyStore::VerificationCopyStore(QString folder) : folder_(std::move(folder)) {}

QString VerificationCopyStore::copyPath(const QString& photoPath) const
{
    const QByteArray name = QCryptographicHash::hash(photoPath.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QDir(folder_).filePath(QString::fromLatin1(name) + QStringLiteral(".copy"));
}

void VerificationCopyStore::write(const QString& photoPath, const Stamp& stamp, const QImage& copy) const
{
    const QByteArray bytes = header(stamp) + ImageCodec::encodeJpeg(copy, copyQuality);
    QDir().mkpath(folder_);
    // Written aside and renamed into place, so a reader never sees half a copy. Not synced to
    // disk (that cost more than making the copy): one a crash leaves broken fails to decode and
    // is made again.
    const QString path = copyPath(photoPath);
    QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
    file.setAutoRemove(false);
    std::error_code renamed;
    if (file.open() && file.write(bytes) == bytes.size() && file.flush()) {
        file.close();
        std::filesystem::rename(file.fileName().toStdU16String(), path.toStdU16String(), renamed);
        if (!renamed)
            return;
    }
    const QString reason = renamed ? QString::fromStdString(renamed.message()) : file.errorString();
    QFile::remove(file.fileName());
    throw GeneralException(QStringLiteral("Cannot write verification copy %1: %2").arg(path, reason));
}

std::optional<QImage> VerificationCopyStore::read(const QString& photoPath) const
{
    QFile file(copyPath(photoPath));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    const std::optional<Stamp> made = stampOf(bytes);
    if (!made || made != Stamp::of(photoPath))
        return std::nullopt;
    try {
        const std::optional<DecodedImage> decoded = ImageCodec::decode(bytes.mid(headerSize));
        if (!decoded || decoded->pixels.format() != QImage::Format_Grayscale8)
            return std::nullopt;
        return decoded->pixels;
    } catch (const ImageTooLargeError&) {
        return std::nullopt;
    }
}

bool VerificationCopyStore::isCurrent(const QString& photoPath) const
{
    QFile file(copyPath(photoPath));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const std::optional<Stamp> made = stampOf(file.read(headerSize));
    return made && made == Stamp::of(photoPath);
}

void VerificationCopyStore::remove(const QString& photoPath) const
{
    QFile::remove(copyPath(photoPath));
}

void VerificationCopyStore::move(const QString& fromPath, const QString& toPath) const
{
    const QString to = copyPath(toPath);
    QFile::remove(to);
    QFile::rename(copyPath(fromPath), to);
}

} // namespace kavren
