/*
 * Keeps ids and clusters in lists indexed by slot, values in blocks, and a map from id back to
 * slot; append and erase must keep these in step. Blocks stay where they were allocated until
 * reset or destruction, so growing the store does not invalidate pointers to values.
 */
#include "infrastructure/vector/vector_slot_store.h"

#include "infrastructure/platform/large_page_memory.h"

#include <algorithm>
#include <cassert>

namespace kavren {

using vector_index::blockSize;

VectorSlotStore::VectorSlotStore(std::size_t dimension) : dimension_(dimension) {}

std::optional<VectorSlotStore::Slot> VectorSlotStore::slotOf(qint64 photoId) const
{
    const auto found = photoIdToSlot_.find(photoId);
    if (found == photoIdToSlot_.end())
        return std::nullopt;
    return found->second;
}

float* VectorSlotStore::location(Slot slot) const
{
    // Slot 60,000 is row 10,000 of block 2, so its values start at float 10,000 × dimension there.
    return vectorBlocks_[slot / blockSize].get() + (slot % blockSize) * dimension_;
}

void VectorSlotStore::BlockRelease::operator()(float* block) const
{
    LargePageMemory::release(block);
}

void VectorSlotStore::makeBlocksUpTo(Slot slot)
{
    while (vectorBlocks_.size() <= slot / blockSize) {
        // Left uninitialised: every slot is written before it is read, and untouched pages of
        // the last block cost no memory.
        vectorBlocks_.emplace_back(
            static_cast<float*>(LargePageMemory::allocate(blockSize * dimension_ * sizeof(float))));
    }
}

float* VectorSlotStore::valuesFrom(Slot first, std::size_t count)
{
    // Blocks are separate allocations, so a run cannot cross them: from slot 24,000, 1,000 vectors
    // fit but 1,001 do not.
    assert(count > 0 && first / blockSize == (first + count - 1) / blockSize);
    makeBlocksUpTo(static_cast<Slot>(first + count - 1));
    return location(first);
}

VectorSlotStore::Slot VectorSlotStore::append(qint64 photoId, int cluster)
{
    const auto slot = static_cast<Slot>(photoIds_.size());
    makeBlocksUpTo(slot);
    photoIds_.push_back(photoId);
    slotClusters_.push_back(cluster);
    photoIdToSlot_.emplace(photoId, slot);
    return slot;
}

void VectorSlotStore::erase(Slot slot)
{
    const auto last = static_cast<Slot>(photoIds_.size() - 1);
    photoIdToSlot_.erase(photoIds_[slot]);
    // Skipped for the last slot, as the map assignment below would bring back the id just erased.
    if (slot != last) {
        photoIds_[slot] = photoIds_[last];
        photoIdToSlot_[photoIds_[slot]] = slot;
        std::copy_n(location(last), dimension_, location(slot));
        slotClusters_[slot] = slotClusters_[last];
    }
    photoIds_.pop_back();
    slotClusters_.pop_back();
}

void VectorSlotStore::reserve(std::size_t slots)
{
    photoIds_.reserve(slots);
    slotClusters_.reserve(slots);
    photoIdToSlot_.reserve(slots);
}

void VectorSlotStore::reset(std::size_t dimension)
{
    dimension_ = dimension;
    // Swapping with an empty temporary gives back the capacity, which clear() would keep.
    std::vector<qint64>().swap(photoIds_);
    std::unordered_map<qint64, Slot>().swap(photoIdToSlot_);
    std::vector<Block>().swap(vectorBlocks_);
    std::vector<int>().swap(slotClusters_);
}

} // namespace kavren
