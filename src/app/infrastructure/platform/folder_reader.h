#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace kavren {

// One entry of a folder as the platform's listing reports it; links are never resolved.
struct FolderEntry {
    enum class Type { file, folder, link, other };

    QString name;
    Type type = Type::other;
};

// A file's status as the platform reports it, or why it could not be read.
struct FileStatus {
    bool isRegularFile = false;
    qint64 size = 0;
    qint64 modifiedMs = 0; // since the epoch, rounded down
    std::optional<QString> error;
};

// Reads the entries of one folder in the platform's order. The status of an entry is taken relative
// to the open folder (or, on Windows, from the listing itself), so that a deep tree costs no path
// resolution per file.
class FolderReader {
public:
    explicit FolderReader(const QString& folder);
    ~FolderReader();
    FolderReader(FolderReader&& other) noexcept;
    FolderReader& operator=(FolderReader&& other) noexcept;
    FolderReader(const FolderReader&) = delete;
    FolderReader& operator=(const FolderReader&) = delete;

    // Why the folder could not be opened or read on; none while all is well.
    const std::optional<QString>& error() const;
    // The next entry ("." and ".." left out); none at the end or after a read error.
    std::optional<FolderEntry> next();
    // The status of the entry next() gave last.
    FileStatus statusOfLast() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace kavren
