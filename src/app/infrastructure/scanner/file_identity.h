#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <optional>

namespace kavren {

// Tells files apart by content and decides whether a file changed since it was stored.
class FileIdentity {
public:
    // SHA-256 in lower-case hex of the whole file up to 256 KiB, else of its first and last 64 KiB
    // and its length; the empty text when the file does not exist. Runs on a worker thread; a read
    // failure is raised to the caller.
    static QCoro::Task<QString> computeFileHash(QString path);

    // True when both stored values exist, the sizes are equal and the modification times lie at most
    // one whole second apart (the difference truncated toward zero).
    static bool isUnchanged(const QDateTime& currentModified, qint64 currentSize,
                            const std::optional<QDateTime>& storedModified, std::optional<qint64> storedSize);
};

} // namespace kavren
