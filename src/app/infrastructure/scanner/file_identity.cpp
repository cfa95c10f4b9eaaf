#include "infrastructure/scanner/file_identity.h"

#include "core/errors/exceptions.h"

#include <QCoro/QCoroFuture>
#include <QCryptographicHash>
#include <QException>
#include <QFile>
#include <QtConcurrent/QtConcurrent>
#include <QtEndian>

#include <cstdlib>

namespace kavren {

namespace {

constexpr qint64 kWholeFileLimit = 256 * 1024;
constexpr qint64 kSampleBlock = 64 * 1024;

QByteArray readExactly(QFile& file, qint64 offset, qint64 length)
{
    if (!file.seek(offset))
        throw GeneralException(QStringLiteral("Could not seek in %1: %2").arg(file.fileName(), file.errorString()));
    QByteArray bytes = file.read(length);
    if (bytes.size() != length)
        throw GeneralException(QStringLiteral("Could not read %1: %2").arg(file.fileName(), file.errorString()));
    return bytes;
}

// Runs on a worker thread: only the path goes in, only the hash text comes out.
QString hashFileContent(const QString& path)
{
    if (!QFile::exists(path))
        return {};
    QFile file(path); // closed on every way out, also when a read throws
    if (!file.open(QIODevice::ReadOnly))
        throw GeneralException(QStringLiteral("Could not open %1: %2").arg(path, file.errorString()));
    const qint64 length = file.size();

    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (length <= kWholeFileLimit) {
        hash.addData(readExactly(file, 0, length));
    } else {
        hash.addData(readExactly(file, 0, kSampleBlock));
        hash.addData(readExactly(file, length - kSampleBlock, kSampleBlock));
        char lengthBytes[8];
        qToBigEndian<qint64>(length, lengthBytes);
        hash.addData(QByteArrayView(lengthBytes, sizeof lengthBytes));
    }
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace

QCoro::Task<QString> FileIdentity::computeFileHash(QString path)
{
    try {
        co_return co_await QtConcurrent::run(hashFileContent, path);
    } catch (const QUnhandledException& wrapped) {
        // QtConcurrent wraps errors that are not QExceptions; hand the caller the original one.
        if (wrapped.exception())
            std::rethrow_exception(wrapped.exception());
        throw;
    }
}

bool FileIdentity::isUnchanged(const QDateTime& currentModified, qint64 currentSize,
                               const std::optional<QDateTime>& storedModified, std::optional<qint64> storedSize)
{
    if (!storedModified || !storedSize || currentSize != *storedSize)
        return false;
    // Integer division truncates toward zero, as the whole-second comparison needs.
    const qint64 wholeSeconds = (currentModified.toMSecsSinceEpoch() - storedModified->toMSecsSinceEpoch()) / 1000;
    return std::llabs(wholeSeconds) <= 1;
}

} // namespace kavren
