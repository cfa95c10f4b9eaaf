#include "application/search/search_candidate_finder.h"

#include "domain/repositories/i_photo_repository.h"
#include "domain/services/i_vector_index_service.h"

#include <algorithm>
#include <cmath>

namespace kavren {

namespace {
// The confidence shown for a cosine similarity: mapped onto 0–1.
double confidenceOf(double similarity)
{
    return std::clamp((similarity + 1.0) / 2.0, 0.0, 1.0);
}

double cosine(const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.size() != b.size() || a.empty())
        return -1.0;
    double dot = 0.0, aa = 0.0, bb = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        dot += a[i] * b[i];
        aa += a[i] * a[i];
        bb += b[i] * b[i];
    }
    return aa > 0.0 && bb > 0.0 ? dot / std::sqrt(aa * bb) : -1.0;
}
} // namespace

SearchCandidateFinder::SearchCandidateFinder(IVectorIndexService& vectorIndex, IPhotoRepository& photoRepository)
    : vectorIndex_(vectorIndex), photoRepository_(photoRepository)
{
}

QCoro::Task<std::vector<SearchCandidate>> SearchCandidateFinder::existing(const std::vector<VectorSearchResult>& hits,
                                                                          std::size_t count)
{
    std::vector<SearchCandidate> found;
    for (const auto& hit : hits) {
        if (found.size() == count)
            break;
        const auto photo = co_await photoRepository_.getPhotoById(hit.photoId);
        // A photo on a disconnected drive cannot be opened now.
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
    auto session = co_await existing(hits, hits.size());
    for (SearchCandidate& member : session)
        member.result.confidence = confidenceOf(cosine(queryEmbedding, vectorIndex_.vectorOf(member.photoId)));
    co_return session;
}

} // namespace kavren
