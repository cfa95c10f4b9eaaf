#pragma once

#include "application/search/search_types.h"
#include "domain/entities/vector_search_result.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

namespace kavren {

class IPhotoRepository;
class IVectorIndexService;

// Turns vector-index hits into the photos they stand for, skipping photos that are gone or deleted.
class SearchCandidateFinder {
public:
    SearchCandidateFinder(IVectorIndexService& vectorIndex, IPhotoRepository& photoRepository);

    // The first `count` of the hits, in their order, whose photos still exist; later hits are not looked at.
    QCoro::Task<std::vector<SearchCandidate>> existing(const std::vector<VectorSearchResult>& hits,
                                                       std::size_t count);
    // The `count` photos nearest to the embedding that still exist, best first (fewer only when the
    // index holds fewer); the index is asked for more hits while deleted photos leave the list short.
    QCoro::Task<std::vector<SearchCandidate>> nearest(std::vector<double> embedding, int count);

    // The photos whose embeddings lie within margin of the photo's own (its session, the photo
    // first), at most count, each scored against the query's embedding as a hit of it would be.
    QCoro::Task<std::vector<SearchCandidate>> sessionOf(qint64 photoId, std::vector<double> queryEmbedding, int count,
                                                        double margin);

    // The best score of a photo on a disconnected drive that the query's hits named (and skipped)
    // since the last forgetUnavailable(); none when there was none. A search tells by it that the
    // photos it could not look at were closer than those it found.
    std::optional<double> bestUnavailable() const { return bestUnavailable_; }
    void forgetUnavailable() { bestUnavailable_.reset(); }

private:
    // As existing(); hits of the query itself (noteUnavailable) record the unavailable photos they
    // name, those of another photo's vector (its session) do not.
    QCoro::Task<std::vector<SearchCandidate>> available(const std::vector<VectorSearchResult>& hits, std::size_t count,
                                                        bool noteUnavailable);

    IVectorIndexService& vectorIndex_;
    IPhotoRepository& photoRepository_;
    std::optional<double> bestUnavailable_;
};

} // namespace kavren
