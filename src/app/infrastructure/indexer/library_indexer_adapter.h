#pragma once

#include "domain/services/i_library_indexer.h"

namespace kavren {

class LibraryIndexer;

// Offers the library indexer to the controllers through the domain's contract, its progress stream
// included.
class LibraryIndexerAdapter : public ILibraryIndexer {
    Q_OBJECT

public:
    explicit LibraryIndexerAdapter(LibraryIndexer& indexer, QObject* parent = nullptr);

    QCoro::Task<> startScanAndIndex() override;
    QCoro::Task<> enqueueRoot(LibraryRoot root) override;
    void cancelRoot(qint64 rootId) override;
    void pause() override;
    void resume() override;
    void cancel() override;
    QCoro::Task<bool> retrySinglePhoto(qint64 photoId) override;
    QCoro::Task<int> retryFailedPhotos() override;
    bool isRunning() const override;
    bool isPaused() const override;

private:
    LibraryIndexer& indexer_;
};

} // namespace kavren
