/*
 * Lists a folder through one open directory stream and reads an entry's status relative to it. The
 * constructor opens the stream and stores a failure rather than throwing, so callers check error()
 * once next() gives nothing. Each entry next() returns leaves its raw name in the shared state,
 * which statusOfLast() then uses; the two must therefore be called in that order.
 */
#ifndef _WIN32

#include "infrastructure/platform/folder_reader.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace kavren {

namespace {

QString reason(int code) { return QString::fromStdString(std::generic_category().message(code)); }

} // namespace

struct FolderReader::State {
    QString folder;
    DIR* dir = nullptr;
    std::optional<QString> error;
    // The name's original bytes. The status call uses them directly, so a name that does not
    // survive decoding to QString still finds its file.
    QByteArray lastName;
};

FolderReader::FolderReader(const QString& folder) : state_(std::make_unique<State>())
{
    state_->folder = folder;
    state_->dir = ::opendir(QFile::encodeName(folder).constData());
    if (!state_->dir)
        state_->error = QStringLiteral("Cannot open folder %1: %2").arg(folder, reason(errno));
}

FolderReader::~FolderReader()
{
    // A moved-from reader has no state, so the pointer is tested first.
    if (state_ && state_->dir)
        ::closedir(state_->dir);
}

FolderReader::FolderReader(FolderReader&& other) noexcept = default;
FolderReader& FolderReader::operator=(FolderReader&& other) noexcept = default;

const std::optional<QString>& FolderReader::error() const { return state_->error; }

std::optional<FolderEntry> FolderReader::next()
{
    if (!state_->dir || state_->error)
        return std::nullopt;
    for (;;) {
        // readdir returns null both at the end and on failure, and leaves errno alone at the end;
        // only clearing it beforehand tells the two apart.
        errno = 0;
        const dirent* entry = ::readdir(state_->dir);
        if (!entry) {
            if (errno != 0)
                state_->error = QStringLiteral("Cannot read folder %1: %2").arg(state_->folder, reason(errno));
            return std::nullopt;
        }
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        state_->lastName = QByteArray(name);
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            // Some file systems leave the type out of the listing.
            struct stat status {};
            // If this fails too, the type stays unknown and the entry is reported as other instead
            // of ending the listing.
            if (::fstatat(::dirfd(state_->dir), name, &status, AT_SYMLINK_NOFOLLOW) == 0)
                type = S_ISREG(status.st_mode) ? DT_REG : S_ISDIR(status.st_mode) ? DT_DIR
                                                        : S_ISLNK(status.st_mode) ? DT_LNK
                                                                                  : DT_UNKNOWN;
        }
        const FolderEntry::Type kind = type == DT_REG   ? FolderEntry::Type::file
                                       : type == DT_DIR ? FolderEntry::Type::folder
                                       : type == DT_LNK ? FolderEntry::Type::link
                                                        : FolderEntry::Type::other;
        return FolderEntry{QFile::decodeName(state_->lastName), kind};
    }
}

// Needs an open folder and an earlier entry from next(). A link is described itself, not its
// target, so it is never a regular file here.
FileStatus FolderReader::statusOfLast() const
{
    FileStatus result;
    struct stat status {};
    if (::fstatat(::dirfd(state_->dir), state_->lastName.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        result.error = reason(errno);
        return result;
    }
    result.isRegularFile = S_ISREG(status.st_mode);
    result.size = status.st_size;
    // The nanoseconds are never negative, so this rounds down even before 1970: -1 s and 500000000
    // ns give -1000 + 500 = -500 ms.
    result.modifiedMs = static_cast<qint64>(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000;
    return result;
}

} // namespace kavren

#endif
