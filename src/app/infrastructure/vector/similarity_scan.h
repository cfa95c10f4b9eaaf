#pragma once

#include "domain/entities/vector_search_result.h"

#include <vector>

namespace kavren {

class ClusterCentroids;
class ClusterSlotLists;
class VectorSlotStore;

// Scores stored vectors against a unit-length query and keeps the best hits. The similarity is
// the dot product clamped to [−1, 1] (a product that is not a number counts as −1); ties keep
// the order in which the vectors were scored.
class SimilarityScan {
public:
    // Every slot, in slot order.
    static std::vector<VectorSearchResult> exact(const VectorSlotStore& store, const std::vector<float>& query,
                                                 int topK);
    // Only the slots of the `probes` clusters nearest to the query, cluster by cluster in each
    // list's order; a close vector filed under another cluster is missed.
    static std::vector<VectorSearchResult> clustered(const VectorSlotStore& store, const ClusterSlotLists& lists,
                                                     const ClusterCentroids& centroids,
                                                     const std::vector<float>& query, int probes, int topK);
};

} // namespace kavren
