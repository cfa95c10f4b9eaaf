#include "infrastructure/scanner/file_identity.h"

#include "core/errors/exceptions.h"
#include "core/utils/worker.h"

#include <QCryptographicHash>
#include <QFile>
#include <QtEndian>

#include <cstdlib>

namespace kavren {

namespace {

constexpr qint64 kWholeFileLimit = 256 * 1024;
constexpr qint64 kSampleBlock = 64 * 1024;

[[noreturn]] void cannotRead(const QFile& file)
{
    throw GeneralException(QStringLiteral("Cannot read %1: %2").arg(file.fileName(), file.errorString()));
}

QByteArray readExactly(QFile& file, qint64 offset, qint64 length)
{
    if (!file.seek(offset))
        cannotRead(file);
    QByteArray bytes = file.read(length);
    if (bytes.size() != length)
        cannotRead(file);
    return bytes;
}

// Runs on a worker thread: only the path goes in, only the hash text comes out.
QString hashFileContent(const QString& path)
{
    if (!QFile::exists(path))
        return {};
    QFile file(path); // closed on every way out, also when a read throws
    if (!file.open(QIODevice::ReadOnly))
        cannotRead(file);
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
    auto work = runOnWorker([path] { return hashFileContent(path); });
    co_return co_await std::move(work);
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
