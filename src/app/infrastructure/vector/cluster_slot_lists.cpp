#include "infrastructure/vector/cluster_slot_lists.h"

#include <algorithm>

namespace kavren {

ClusterSlotLists::ClusterSlotLists() : lists_(vector_index::numClusters) {}

void ClusterSlotLists::unfile(int cluster, Slot slot)
{
    auto& list = lists_[cluster];
    const auto found = std::find(list.begin(), list.end(), slot);
    if (found != list.end())
        list.erase(found);
}

void ClusterSlotLists::clear()
{
    for (auto& list : lists_)
        std::vector<Slot>().swap(list);
}

} // namespace kavren
