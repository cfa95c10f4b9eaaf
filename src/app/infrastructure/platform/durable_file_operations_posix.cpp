#ifndef _WIN32

#include "infrastructure/platform/durable_file_operations.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace kavren {

namespace {

QString reason(int code) { return QString::fromStdString(std::generic_category().message(code)); }

// Opens the path read-only and syncs it: fsync reaches the data written through any descriptor.
// A file system that cannot sync such a file (EINVAL) keeps nothing back to sync.
QString openAndSync(const QString& path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0)
        return reason(errno);
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    const int error = errno;
    ::close(fd);
    return synced ? QString() : reason(error);
}

} // namespace

QString DurableFileOperations::syncFile(const QString& path) { return openAndSync(path, 0); }

bool DurableFileOperations::renameOver(const QString& source, const QString& target)
{
    return std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0;
}

QString DurableFileOperations::syncFolder(const QString& folder) { return openAndSync(folder, O_DIRECTORY); }

} // namespace kavren

#endif
