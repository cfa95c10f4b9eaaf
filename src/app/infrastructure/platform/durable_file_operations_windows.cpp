#ifdef _WIN32

#include "infrastructure/platform/durable_file_operations.h"

#include <QDir>

#include <system_error>

#include <windows.h>

namespace kavren {

namespace {

QString reason(DWORD code) { return QString::fromStdString(std::system_category().message(static_cast<int>(code))); }

const wchar_t* native(const QString& path) { return reinterpret_cast<const wchar_t*>(path.utf16()); }

} // namespace

// FlushFileBuffers writes the file's cached data whichever handle wrote it; it needs write access.
QString DurableFileOperations::syncFile(const QString& path)
{
    const QString nativePath = QDir::toNativeSeparators(path);
    const HANDLE file = ::CreateFileW(native(nativePath), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return reason(::GetLastError());
    const bool flushed = ::FlushFileBuffers(file) != 0;
    const DWORD error = ::GetLastError();
    ::CloseHandle(file);
    return flushed ? QString() : reason(error);
}

bool DurableFileOperations::renameOver(const QString& source, const QString& target)
{
    const QString from = QDir::toNativeSeparators(source);
    const QString to = QDir::toNativeSeparators(target);
    return ::MoveFileExW(native(from), native(to), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

// A write-through move is on the disk when it returns, and Windows offers no sync of a folder.
QString DurableFileOperations::syncFolder(const QString&) { return {}; }

} // namespace kavren

#endif
