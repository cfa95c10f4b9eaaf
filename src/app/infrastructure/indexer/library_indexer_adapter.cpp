#include "infrastructure/indexer/library_indexer_adapter.h"

#include "infrastructure/indexer/library_indexer.h"

namespace kavren {

LibraryIndexerAdapter::LibraryIndexerAdapter(LibraryIndexer& indexer, QObject* parent)
    : ILibraryIndexer(parent), indexer_(indexer)
{
    connect(&indexer_, &LibraryIndexer::progress, this, &ILibraryIndexer::progress);
}

QCoro::Task<> LibraryIndexerAdapter::startScanAndIndex() { return indexer_.startScanAndIndex(); }

QCoro::Task<> LibraryIndexerAdapter::enqueueRoot(LibraryRoot root) { return indexer_.enqueueRoot(std::move(root)); }

void LibraryIndexerAdapter::cancelRoot(qint64 rootId) { indexer_.cancelRoot(rootId); }

void LibraryIndexerAdapter::pause() { indexer_.pause(); }

void LibraryIndexerAdapter::resume() { indexer_.resume(); }

void LibraryIndexerAdapter::cancel() { indexer_.cancel(); }

QCoro::Task<bool> LibraryIndexerAdapter::retrySinglePhoto(qint64 photoId) { return indexer_.retrySinglePhoto(photoId); }

QCoro::Task<int> LibraryIndexerAdapter::retryFailedPhotos() { return indexer_.retryFailedPhotos(); }

bool LibraryIndexerAdapter::isRunning() const { return indexer_.isRunning(); }

bool LibraryIndexerAdapter::isPaused() const { return indexer_.isPaused(); }

} // namespace kavren
