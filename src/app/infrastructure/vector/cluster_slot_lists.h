#pragma once

#include "infrastructure/vector/vector_index_constants.h"

#include <vector>

namespace kavren {

// The inverted lists: for each of the 128 clusters, the slots filed under it in filing order.
class ClusterSlotLists {
public:
    using Slot = vector_index::Slot;

    ClusterSlotLists();

    void file(int cluster, Slot slot) { lists_[cluster].push_back(slot); }
    // Removes the first occurrence of the slot from the cluster's list.
    void unfile(int cluster, Slot slot);
    const std::vector<Slot>& list(int cluster) const { return lists_[cluster]; }
    // Empties every list and gives its memory back.
    void clear();

private:
    std::vector<std::vector<Slot>> lists_;
};

} // namespace kavren
