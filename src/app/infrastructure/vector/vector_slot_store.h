#pragma once

#include "infrastructure/vector/vector_index_constants.h"

#include <QtGlobal>

#include <cstddef>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace kavren {

// The stored vectors, one slot each, numbered without gaps. The values live in large blocks of
// 25,000 vectors rather than one allocation per photo, so memory is little more than the floats
// themselves and a vector's slot never moves except when the last slot fills a hole.
class VectorSlotStore {
public:
    using Slot = vector_index::Slot;

    explicit VectorSlotStore(std::size_t dimension);

    std::size_t dimension() const { return dimension_; }
    std::size_t count() const { return photoIds_.size(); }
    const std::vector<qint64>& photoIds() const { return photoIds_; }

    std::optional<Slot> slotOf(qint64 photoId) const;
    qint64 photoIdAt(Slot slot) const { return photoIds_[slot]; }
    int clusterAt(Slot slot) const { return slotClusters_[slot]; }
    const float* vectorAt(Slot slot) const { return location(slot); }
    float* vectorAt(Slot slot) { return location(slot); }

    // A new last slot for a photo that has none; the caller fills its values (or already has,
    // through valuesFrom).
    Slot append(qint64 photoId, int cluster);
    // The values of slots first … first + count − 1, which lie in one block, as one run; makes
    // the blocks up to there. The slots themselves come later, by append.
    float* valuesFrom(Slot first, std::size_t count);
    void setCluster(Slot slot, int cluster) { slotClusters_[slot] = cluster; }
    // Frees the slot of its photo: the last slot's id, values and cluster move into it, and the
    // store shrinks by one. The blocks keep their memory.
    void erase(Slot slot);
    // Room for this many slots in the id and cluster lists (blocks still come one at a time).
    void reserve(std::size_t slots);
    // Empties the store, releases the blocks and takes the given dimension.
    void reset(std::size_t dimension);

private:
    struct BlockRelease {
        void operator()(float* block) const;
    };
    using Block = std::unique_ptr<float[], BlockRelease>;

    float* location(Slot slot) const;
    void makeBlocksUpTo(Slot slot);

    std::size_t dimension_;
    std::vector<qint64> photoIds_;
    std::unordered_map<qint64, Slot> photoIdToSlot_;
    std::vector<Block> vectorBlocks_;
    std::vector<int> slotClusters_;
};

} // namespace kavren
