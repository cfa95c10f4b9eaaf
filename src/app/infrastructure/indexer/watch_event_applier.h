#pragma once

#include "domain/entities/file_watch_event.h"
#include "infrastructure/indexer/coalescing_index_saver.h"

#include <QCoro/QCoroTask>
#include <QPointer>

namespace kavren {

class IPhotoRepository;
class IVectorIndexService;
class LibraryIndexer;

// Applies one settled file event to the photo table and the vector index: a new or changed image
// is queued and the library indexer woken, a deleted one is marked DELETED without its vector, a
// moved one keeps its row and gets its new path. Each removal from the vector index is handed to
// the saver, which decides when the index file is written.
//
// A small value over services that live for the whole process: a handling that waits for a whole
// indexing run keeps its own copy, so it never reaches back into whoever started it.
class WatchEventApplier {
public:
    WatchEventApplier(IPhotoRepository& photoRepository, LibraryIndexer& libraryIndexer,
                      IVectorIndexService& vectorIndex, CoalescingIndexSaver& saver);

    // Raises the first failure of a store operation or of the vector removal.
    QCoro::Task<> apply(FileWatchEvent event) const;

private:
    QCoro::Task<> applyCreated(FileWatchEvent event) const;
    QCoro::Task<> applyModified(FileWatchEvent event) const;
    QCoro::Task<> applyDeleted(FileWatchEvent event) const;
    QCoro::Task<> applyMoved(FileWatchEvent event) const;
    // DELETED, without its vector and its verification copy.
    QCoro::Task<> markDeleted(qint64 photoId, QString path) const;

    IPhotoRepository& photoRepository_;
    LibraryIndexer& libraryIndexer_;
    IVectorIndexService& vectorIndex_;
    // Owned by the incremental indexer; once it is gone, the next save of the index writes the removal.
    QPointer<CoalescingIndexSaver> saver_;
};

} // namespace kavren
