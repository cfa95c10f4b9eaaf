#include "infrastructure/scanner/directory_walk.h"

#include "infrastructure/scanner/directory_scanner.h"

#include <QDir>
#include <QFileInfo>

#include <system_error>

namespace kavren {

namespace fs = std::filesystem;

namespace {

QString listingError(const char* what, const fs::path& folder, const std::error_code& error)
{
    return QString::fromStdString(fs::filesystem_error(what, folder, error).what());
}

void addFailure(WalkChunk& chunk, int& skipped, WalkEvent::Kind kind, QString path, QString error)
{
    WalkEvent event;
    event.kind = kind;
    event.skippedBefore = skipped;
    event.path = std::move(path);
    event.error = std::move(error);
    chunk.events.push_back(std::move(event));
    skipped = 0;
}

} // namespace

DirectoryWalk::DirectoryWalk(const QString& rootPath)
{
    // The root opens on the first step, so that its failure is reported like any other folder's.
    pendingRoot_ = QFileInfo(QDir::cleanPath(QFileInfo(rootPath).absoluteFilePath())).filesystemFilePath();
}

WalkChunk DirectoryWalk::next(int maxEntries)
{
    WalkChunk chunk;
    int skipped = 0;
    if (pendingRoot_) {
        enter(*pendingRoot_, chunk, skipped);
        pendingRoot_.reset();
    }
    for (int listed = 0; listed < maxEntries && !open_.empty();) {
        fs::directory_iterator& current = open_.back();
        if (current == fs::directory_iterator()) {
            open_.pop_back();
            continue;
        }
        const fs::directory_entry entry = *current;
        std::error_code error;
        current.increment(error);
        if (error) {
            // A failed read ends that folder's listing; the rest of the tree goes on.
            addFailure(chunk, skipped, WalkEvent::Kind::listingFailure, {},
                       listingError("cannot read directory", entry.path().parent_path(), error));
            open_.pop_back();
        }
        ++listed;
        visit(entry, chunk, skipped);
    }
    chunk.skippedAfter = skipped;
    chunk.finished = open_.empty();
    return chunk;
}

void DirectoryWalk::enter(const fs::path& folder, WalkChunk& chunk, int& skipped)
{
    std::error_code error;
    fs::directory_iterator listing(folder, error);
    if (error) {
        addFailure(chunk, skipped, WalkEvent::Kind::listingFailure, {},
                   listingError("cannot open directory", folder, error));
        return;
    }
    open_.push_back(std::move(listing));
}

void DirectoryWalk::visit(const fs::directory_entry& entry, WalkChunk& chunk, int& skipped)
{
    // The entry's type comes from the listing itself; only supported files cost a status query.
    std::error_code error;
    if (entry.is_symlink(error)) {
        ++skipped;
        return;
    }
    if (entry.is_directory(error)) {
        ++skipped;
        enter(entry.path(), chunk, skipped);
        return;
    }
    if (!entry.is_regular_file(error)) {
        ++skipped;
        return;
    }
    QFileInfo info(entry.path());
    if (!DirectoryScanner::isSupportedExtension(info.fileName())) {
        ++skipped;
        return;
    }
    const QString path = QDir::toNativeSeparators(QDir::cleanPath(info.absoluteFilePath()));
    if (!info.exists()) {
        // Only for the reason: the status query above failed.
        static_cast<void>(fs::symlink_status(entry.path(), error));
        addFailure(chunk, skipped, WalkEvent::Kind::statFailure, path,
                   QString::fromStdString(error ? error.message() : std::string("no status available")));
        return;
    }
    if (!info.isFile() || info.size() < 1) {
        ++skipped;
        return;
    }
    WalkEvent event;
    event.skippedBefore = skipped;
    event.file = DiscoveredFile{path, info.fileName(), DirectoryScanner::extensionOf(path), info.size(),
                                info.lastModified()};
    chunk.events.push_back(std::move(event));
    skipped = 0;
}

} // namespace kavren
