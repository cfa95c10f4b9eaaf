#pragma once

#include "domain/services/i_vector_index_service.h"
#include "infrastructure/vector/async_fifo_lock.h"
#include "infrastructure/vector/cluster_centroids.h"
#include "infrastructure/vector/cluster_slot_lists.h"
#include "infrastructure/vector/vector_slot_store.h"

#include <memory>
#include <optional>

namespace kavren {

class DurableFileOperations;
class VectorIndexFileReader;

// The vector index: an inverted file over 128 fixed clusters, kept in memory and saved to one
// file. Small indexes are searched exhaustively, from 5,000 vectors on only the 12 clusters
// nearest to the query. It composes the slot store, the cluster lists, the centroids, the
// similarity scan and the file reader and writer.
//
// Save and load wait for the disk between chunks, so other tasks run meanwhile. Changes (add,
// update, remove, clear) and other saves and loads wait for their turn, so that a save writes
// the index as it was when it started and two saves never share the temporary file. During a
// load the index counts as not initialised, so a search does not see it half read. A save puts
// its file in place atomically and durably, so the file on disk is always one whole save.
class LocalVectorIndexService : public IVectorIndexService {
public:
    LocalVectorIndexService();
    // files: the disk operations that put a saved file in place.
    explicit LocalVectorIndexService(std::shared_ptr<DurableFileOperations> files);

    QCoro::Task<> initialize(QString indexPath) override;
    QCoro::Task<> load() override;
    QCoro::Task<> save() override;
    QCoro::Task<> clear() override;
    bool isInitialized() const override { return isInitialized_; }
    bool hasUnsavedChanges() const override { return isInitialized_ && changes_ != savedChanges_; }

    QCoro::Task<> add(qint64 photoId, std::vector<double> vector) override;
    QCoro::Task<> update(qint64 photoId, std::vector<double> vector) override;
    QCoro::Task<> remove(qint64 photoId) override;
    QCoro::Task<std::vector<VectorSearchResult>> search(std::vector<double> query, int topK) override;

    std::vector<qint64> indexedPhotoIds() const override { return store_.photoIds(); }
    std::vector<double> vectorOf(qint64 photoId) const override;

    // Σ a[aOffset + i] × b[bOffset + i] over i < length, in 64-bit reals, summed in groups of eight.
    static double dotProduct(const float* a, std::size_t aOffset, const float* b, std::size_t bOffset,
                             std::size_t length);

private:
    void requireInitialized() const;
    void clearContents();
    QCoro::Task<> loadFile();
    QCoro::Task<> loadRecords(VectorIndexFileReader& reader);
    QCoro::Task<> readRecords(VectorIndexFileReader& reader);
    // Appends the slots of records whose vectors are already in place.
    void fileRecords(const qint64* photoIds, const qint32* clusters, std::size_t records);

    // Replaces the photo's vector in its slot, or gives it a new slot.
    void storeVector(qint64 photoId, const std::vector<double>& vector);
    void insertSingle(qint64 photoId, const std::vector<double>& vector);
    std::vector<float> checkedCopy(const std::vector<double>& vector) const;
    void refile(vector_index::Slot slot, int cluster);

    std::optional<QString> indexPath_;
    bool isInitialized_ = false;
    VectorSlotStore store_;
    ClusterSlotLists lists_;
    ClusterCentroids centroids_;
    AsyncFifoLock turns_;
    std::shared_ptr<DurableFileOperations> files_;
    // Changes made so far, and how many of them the file on disk holds.
    quint64 changes_ = 0;
    quint64 savedChanges_ = 0;
};

} // namespace kavren
