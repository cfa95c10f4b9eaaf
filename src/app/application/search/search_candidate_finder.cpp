#include "application/search/search_candidate_finder.h"

#include "core/utils/vector_math.h"
#include "domain/repositories/i_photo_repository.h"
#include "domain/services/i_vector_index_service.h"

#include <algorithm>

namespace kavren {

namespace {
// The confidence shown for a cosine similarity: mapped onto 0–1.
double confidenceOf(double similarity)
{
    return std::clamp((similarity + 1.0) / 2.0, 0.0, 1.0);
}

} // namespace

SearchCandidateFinder::SearchCandidateFinder(IVectorIndexService& vectorIndex, IPhotoRepository& photoRepository)
    : vectorIndex_(vectorIndex), photoRepository_(photoRepository)
{
}

QCoro::Task<std::vector<SearchCandidate>> SearchCandidateFinder::existing(const std::vector<VectorSearchResult>& hits,
                                                                          std::size_t count)
{
    co_return co_await available(hits, count, true);
}

QCoro::Task<std::vector<SearchCandidate>> SearchCandidateFinder::available(const std::vector<VectorSearchResult>& hits,
                                                                           std::size_t count, bool noteUnavailable)
{
    std::vector<SearchCandidate> found;
    for (const auto& hit : hits) {
        if (found.size() == count)
            break;
        const auto photo = co_await photoRepository_.getPhotoById(hit.photoId);
        // A photo on a disconnected drive cannot be opened now.
        if (photo && photo->status == PhotoStatus::temporarilyUnavailable && noteUnavailable)
            bestUnavailable_ = std::max(bestUnavailable_.value_or(0.0), confidenceOf(hit.similarity));
        if (!photo || photo->status == PhotoStatus::deleted || photo->status == PhotoStatus::temporarilyUnavailable)
            continue;
        found.push_back({hit.photoId, SearchResult{photo->fileName, photo->filePath, photo->thumbnailPath,
                                                   confidenceOf(hit.similarity), photo->extension, photo->width,
                                                   photo->height, photo->fileSize, false, 0}});
    }
    co_return found;
}

QCoro::Task<std::vector<SearchCandidate>> SearchCandidateFinder::nearest(std::vector<double> embedding, int count)
{
    const auto wanted = static_cast<std::size_t>(std::max(count, 0));
    for (int asked = std::max(count, 1);; asked *= 2) {
        const auto hits = co_await vectorIndex_.search(embedding, asked);
        auto found = co_await existing(hits, wanted);
        // A short answer from the index means it holds no more photos.
        if (found.size() == wanted || hits.size() < static_cast<std::size_t>(asked))
            co_return found;
    }
}

QCoro::Task<std::vector<SearchCandidate>> SearchCandidateFinder::sessionOf(qint64 photoId, std::vector<double> queryEmbedding,
                                                                           int count, double margin)
{
    const std::vector<double> own = vectorIndex_.vectorOf(photoId);
    if (own.empty())
        co_return {};
    auto hits = co_await vectorIndex_.search(own, count);
    std::erase_if(hits, [margin](const VectorSearchResult& hit) { return confidenceOf(hit.similarity) < 1.0 - margin; });
    auto session = co_await available(hits, hits.size(), false);
    for (SearchCandidate& member : session) {
        const std::vector<double> theirs = vectorIndex_.vectorOf(member.photoId);
        const bool comparable = !theirs.empty() && theirs.size() == queryEmbedding.size();
        member.result.confidence = comparable ? confidenceOf(cosineSimilarity(queryEmbedding, theirs)) : 0.0;
    }
    co_return session;
}

} // namespace kavren
