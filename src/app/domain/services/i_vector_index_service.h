#pragma once

#include "domain/entities/vector_search_result.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <vector>

namespace kavren {

// The in-memory nearest-neighbour index over photo embeddings, persisted to one file. Every
// operation but isInitialized and indexedPhotoIds refuses with a StorageFailure until
// initialize has loaded the file or started an empty index.
class IVectorIndexService {
public:
    virtual ~IVectorIndexService() = default;

    // Loads the file at the path if it exists, else starts an empty index.
    virtual QCoro::Task<> initialize(QString indexPath) = 0;
    virtual QCoro::Task<> load() = 0;
    virtual QCoro::Task<> save() = 0;
    // Empties the index; it stays initialised.
    virtual QCoro::Task<> clear() = 0;
    virtual bool isInitialized() const = 0;
    // True from a change until a save that holds it has reached the disk.
    virtual bool hasUnsavedChanges() const = 0;

    // Stores or replaces the photo's vector.
    virtual QCoro::Task<> add(qint64 photoId, std::vector<double> vector) = 0;
    // Replaces the photo's vector, or adds it when the photo has none.
    virtual QCoro::Task<> update(qint64 photoId, std::vector<double> vector) = 0;
    // A photo without a vector is ignored.
    virtual QCoro::Task<> remove(qint64 photoId) = 0;
    // Up to topK hits, most similar first.
    virtual QCoro::Task<std::vector<VectorSearchResult>> search(std::vector<double> query, int topK) = 0;

    // The photo ids held, in slot order.
    virtual std::vector<qint64> indexedPhotoIds() const = 0;
    // The photo's stored vector (normalised), empty when it has none.
    virtual std::vector<double> vectorOf(qint64 photoId) const = 0;
};

} // namespace kavren
