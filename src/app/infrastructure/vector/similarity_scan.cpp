/*
 * Finds the stored vectors most similar to a query by scoring rows in batches of eight and keeping
 * the best k in a small heap. Both searches widen the query to doubles once, feed slots through
 * scoreSlots into one TopHits, and take the sorted results at the end. They differ only in which
 * slots they offer, and in what order. The query must have the store's dimension, since the kernel
 * reads that many values from it unchecked.
 */
#include "infrastructure/vector/similarity_scan.h"

#include "infrastructure/vector/cluster_centroids.h"
#include "infrastructure/vector/cluster_slot_lists.h"
#include "infrastructure/vector/dot_product_kernel.h"
#include "infrastructure/vector/vector_slot_store.h"

#include <algorithm>

namespace kavren {

using vector_index::Slot;

namespace {

// Rounding can push a product just past 1, so 1.0000001 becomes 1. NaN must not reach the heap,
// whose ordering would no longer be consistent.
double similarityOf(double product)
{
    if (!(product > -1.0)) // also NaN
        return -1.0;
    return std::min(product, 1.0);
}

// The best k hits seen so far, the worst of them on top of a heap.
class TopHits {
public:
    // A negative k becomes 0; cast directly it would turn into a huge limit.
    explicit TopHits(int k) : k_(static_cast<std::size_t>(std::max(k, 0))) {}

    void offer(double similarity, Slot slot)
    {
        // Every offer takes a number, kept or not, so ties are settled by scoring order across all
        // clusters of a search.
        const Hit hit{similarity, order_++, slot};
        if (heap_.size() < k_) {
            heap_.push_back(hit);
            std::push_heap(heap_.begin(), heap_.end(), better);
        } else if (k_ > 0 && better(hit, heap_.front())) {
            // With k = 2 and hits 0.9 and 0.5, an offer of 0.7 replaces the 0.5 on top. Another
            // 0.5 would be refused, as its order is later.
            std::pop_heap(heap_.begin(), heap_.end(), better);
            heap_.back() = hit;
            std::push_heap(heap_.begin(), heap_.end(), better);
        }
    }

    std::vector<VectorSearchResult> take(const VectorSlotStore& store)
    {
        // Sorting by better puts the best hit first, but heap_ is no longer a heap afterwards, so
        // no offer may follow.
        std::sort_heap(heap_.begin(), heap_.end(), better);
        std::vector<VectorSearchResult> results;
        results.reserve(heap_.size());
        for (const Hit& hit : heap_) {
            const double distance = std::clamp(1.0 - hit.similarity, 0.0, 2.0);
            results.push_back({store.photoIdAt(hit.slot), distance, hit.similarity});
        }
        return results;
    }

private:
    struct Hit {
        double similarity;
        std::size_t order;
        Slot slot;
    };

    // Used as the heap's "less than", which is what brings the worst hit to the top. No two hits
    // share an order, so the ranking is never ambiguous.
    static bool better(const Hit& a, const Hit& b)
    {
        return a.similarity != b.similarity ? a.similarity > b.similarity : a.order < b.order;
    }

    std::size_t k_;
    std::size_t order_ = 0;
    std::vector<Hit> heap_;
};

// The head of each row fetched ahead; the processor's own prefetcher follows on from there.
constexpr std::size_t prefetchBytes = 512;

// Scores the slots slotAt(0) … slotAt(count − 1), eight rows per kernel call. The rows of the next
// call are fetched from memory while the current ones are scored: slots listed under a cluster
// lie far apart, where the processor would not guess them.
template <typename SlotAt>
void scoreSlots(const VectorSlotStore& store, const std::vector<double>& query, std::size_t count, SlotAt slotAt,
                TopHits& hits)
{
    // The first batch asks for slotAt(0), which an empty cluster list does not have.
    if (count == 0)
        return;
    const auto& kernel = DotProductKernel::best();
    constexpr std::size_t width = DotProductKernel::rowsPerCall;
    const std::size_t rowBytes = store.dimension() * sizeof(float);
    struct Batch {
        Slot slots[width] = {};
        DotProductKernel::Rows rows = {};
        std::size_t size = 0;
    };
    auto batchAt = [&](std::size_t start) {
        Batch batch;
        batch.size = std::min(width, count - start);
        for (std::size_t r = 0; r < width; ++r) {
            // The kernel reads eight rows whatever the batch size, so each pointer must be valid.
            // With 10 slots the second batch holds slots 8 and 9, then 8 six more times.
            batch.slots[r] = slotAt(start + (r < batch.size ? r : 0)); // a short batch repeats its first row
            batch.rows[r] = store.vectorAt(batch.slots[r]);
        }
        return batch;
    };
    double products[width];
    Batch current = batchAt(0);
    for (std::size_t start = 0; start < count; start += width) {
        // Stays empty on the last pass, where the loop ends before it could be scored.
        Batch next;
        if (start + width < count) {
            next = batchAt(start + width);
            for (const float* row : next.rows)
                DotProductKernel::prefetch(row, std::min(rowBytes, prefetchBytes));
        }
        kernel.score(current.rows, query.data(), store.dimension(), products);
        // Stops at size, so the repeated rows of a short batch are not offered as extra hits.
        for (std::size_t r = 0; r < current.size; ++r)
            hits.offer(similarityOf(products[r]), current.slots[r]);
        current = next;
    }
}

} // namespace

std::vector<VectorSearchResult> SimilarityScan::exact(const VectorSlotStore& store, const std::vector<float>& query,
                                                      int topK)
{
    const std::vector<double> widened(query.begin(), query.end());
    TopHits hits(topK);
    scoreSlots(store, widened, store.count(), [](std::size_t i) { return static_cast<Slot>(i); }, hits);
    return hits.take(store);
}

std::vector<VectorSearchResult> SimilarityScan::clustered(const VectorSlotStore& store, const ClusterSlotLists& lists,
                                                          const ClusterCentroids& centroids,
                                                          const std::vector<float>& query, int probes, int topK)
{
    const std::vector<double> widened(query.begin(), query.end());
    TopHits hits(topK);
    // One TopHits serves all probed clusters, so the result is the best k among them together, not
    // per cluster.
    for (int cluster : centroids.probe(widened.data(), probes)) {
        const auto& slots = lists.list(cluster);
        scoreSlots(store, widened, slots.size(), [&](std::size_t i) { return slots[i]; }, hits);
    }
    return hits.take(store);
}

} // namespace kavren
