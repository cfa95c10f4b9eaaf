#include "infrastructure/scanner/directory_walk.h"

#include "domain/entities/image_file_types.h"

#include <QDir>
#include <QFileInfo>

namespace kavren {

namespace {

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
    // The root opens on the first step, so that its failure is reported like any other folder's.
    : pendingRoot_(QDir::cleanPath(QFileInfo(rootPath).absoluteFilePath()))
{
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
        OpenFolder& current = open_.back();
        const std::optional<FolderEntry> entry = current.reader.next();
        if (!entry) {
            // A failed read ends that folder's listing; the rest of the tree goes on.
            if (current.reader.error())
                addFailure(chunk, skipped, WalkEvent::Kind::listingFailure, {}, *current.reader.error());
            open_.pop_back();
            continue;
        }
        ++listed;
        visit(current, *entry, chunk, skipped);
    }
    chunk.skippedAfter = skipped;
    chunk.finished = open_.empty();
    return chunk;
}

void DirectoryWalk::enter(const QString& folder, WalkChunk& chunk, int& skipped)
{
    FolderReader reader(folder);
    if (reader.error()) {
        addFailure(chunk, skipped, WalkEvent::Kind::listingFailure, {}, *reader.error());
        return;
    }
    open_.push_back(OpenFolder{folder, std::move(reader)});
}

void DirectoryWalk::visit(OpenFolder& folder, const FolderEntry& entry, WalkChunk& chunk, int& skipped)
{
    // Only supported files cost a status query; everything else is known from the listing.
    if (entry.type == FolderEntry::Type::folder) {
        ++skipped;
        const QString path = folder.path + QLatin1Char('/') + entry.name;
        enter(path, chunk, skipped); // may move the open folders: `folder` is not used after this
        return;
    }
    if (entry.type != FolderEntry::Type::file || !ImageFileTypes::isSupportedExtension(entry.name)) {
        ++skipped;
        return;
    }
    const QString path = QDir::toNativeSeparators(folder.path + QLatin1Char('/') + entry.name);
    const FileStatus status = folder.reader.statusOfLast();
    if (status.error) {
        addFailure(chunk, skipped, WalkEvent::Kind::statFailure, path, *status.error);
        return;
    }
    if (!status.isRegularFile || status.size < 1) {
        ++skipped;
        return;
    }
    WalkEvent event;
    event.skippedBefore = skipped;
    // In UTC: a local time would cost a time-zone look-up per file, and the instant is the same.
    event.file = DiscoveredFile{path, entry.name, ImageFileTypes::extensionOf(entry.name), status.size,
                                QDateTime::fromMSecsSinceEpoch(status.modifiedMs, Qt::UTC)};
    chunk.events.push_back(std::move(event));
    skipped = 0;
}

} // namespace kavren
