/*
 * Lists a folder with the Win32 find calls, which deliver each entry's attributes, size and time
 * along with its name. The opening call already fetches the first entry, so next() consumes that
 * one before asking for more. It also stores the status of the entry it returns, and
 * statusOfLast() merely copies it without touching the disk.
 */
#ifdef _WIN32

#include "infrastructure/platform/folder_reader.h"

#include <QDir>

#include <system_error>

#include <windows.h>

namespace kavren {

namespace {

QString reason(DWORD code) { return QString::fromStdString(std::system_category().message(static_cast<int>(code))); }

// FILETIME counts 100 ns steps since 1601-01-01.
qint64 toEpochMillis(const FILETIME& time)
{
    // Example: 116444736000000000 ticks are 11644473600000 ms, and subtracting the offset gives 0,
    // the start of 1970.
    const qint64 ticks = (static_cast<qint64>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    constexpr qint64 epochOffsetMs = 11644473600000LL;
    return ticks / 10000 - epochOffsetMs;
}

} // namespace

struct FolderReader::State {
    QString folder;
    HANDLE find = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAW data{};
    bool havePending = false; // the first entry arrives with the opening call
    std::optional<QString> error;
    FileStatus last;
};

FolderReader::FolderReader(const QString& folder) : state_(std::make_unique<State>())
{
    state_->folder = folder;
    // The search needs a wildcard to list the contents: D:/Photos becomes D:\Photos\*, whereas the
    // bare path would match the folder itself.
    const std::wstring pattern = QDir::toNativeSeparators(folder + QStringLiteral("/*")).toStdWString();
    // The basic level leaves out the short 8.3 names, and the large fetch asks for more entries
    // per query; both make big folders cheaper to list.
    state_->find = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &state_->data, FindExSearchNameMatch,
                                      nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (state_->find == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        // Nothing matched, as in an empty drive root, which has no "." entry. That counts as an
        // empty folder: no error, and next() ends at once.
        if (code != ERROR_FILE_NOT_FOUND)
            state_->error = QStringLiteral("Cannot open folder %1: %2").arg(folder, reason(code));
        return;
    }
    state_->havePending = true;
}

FolderReader::~FolderReader()
{
    if (state_ && state_->find != INVALID_HANDLE_VALUE)
        ::FindClose(state_->find);
}

FolderReader::FolderReader(FolderReader&& other) noexcept = default;
FolderReader& FolderReader::operator=(FolderReader&& other) noexcept = default;

const std::optional<QString>& FolderReader::error() const { return state_->error; }

std::optional<FolderEntry> FolderReader::next()
{
    if (state_->find == INVALID_HANDLE_VALUE || state_->error)
        return std::nullopt;
    for (;;) {
        if (!state_->havePending) {
            if (!::FindNextFileW(state_->find, &state_->data)) {
                const DWORD code = ::GetLastError();
                if (code != ERROR_NO_MORE_FILES)
                    state_->error = QStringLiteral("Cannot read folder %1: %2").arg(state_->folder, reason(code));
                return std::nullopt;
            }
        }
        // Cleared before the dot entries are skipped; otherwise the loop would look at the same
        // entry forever.
        state_->havePending = false;
        const QString name = QString::fromWCharArray(state_->data.cFileName);
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        const DWORD attributes = state_->data.dwFileAttributes;
        // The order matters: a junction carries the directory attribute as well, and testing the
        // reparse point first keeps it a link that tree walks do not enter.
        const FolderEntry::Type type = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) ? FolderEntry::Type::link
                                       : (attributes & FILE_ATTRIBUTE_DIRECTORY)   ? FolderEntry::Type::folder
                                       : (attributes & FILE_ATTRIBUTE_DEVICE)      ? FolderEntry::Type::other
                                                                                   : FolderEntry::Type::file;
        // The size comes in two 32-bit halves: high 1 and low 0 make 4294967296 bytes.
        state_->last = FileStatus{type == FolderEntry::Type::file,
                                  (static_cast<qint64>(state_->data.nFileSizeHigh) << 32) | state_->data.nFileSizeLow,
                                  toEpochMillis(state_->data.ftLastWriteTime), std::nullopt};
        return FolderEntry{name, type};
    }
}

FileStatus FolderReader::statusOfLast() const { return state_->last; }

} // namespace kavren

#endif
