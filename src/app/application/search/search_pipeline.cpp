#include "application/search/search_pipeline.h"

#include "application/search/match_ranking.h"
#include "core/logging/app_logger.h"
#include "domain/entities/print_proposal.h"
#include "domain/services/i_embedding_service.h"
#include "domain/services/i_image_cropper_service.h"
#include "domain/services/i_match_verifier.h"
#include "domain/services/i_print_locator.h"
#include "domain/services/i_vector_index_service.h"

#include <algorithm>
#include <utility>

namespace kavren {

namespace {

const QString kTag = QStringLiteral("Search");
constexpr int kTopK = 5;
// Verification looks at the crop's ten nearest photos that lie within this of the best score,
// and at the whole frame's five nearest when that is searched too.
constexpr int kVerifiedHits = 10;
constexpr int kVerifiedWholeFrameHits = 5;
// When nothing fitted the outline, the whole frame's embedding is the only lead, and a table or
// background around the print weighs in it: more of its neighbours are verified.
constexpr int kSecondChanceHits = 20;
constexpr double kVerifiedMargin = 0.1;
// How far verification's cut reaches beyond the outline, in fractions of the print's sides, and
// its longer side: twice what the verifier reads, so that it still shrinks by area.
constexpr double kVerificationMargin = 0.06;
constexpr int kVerificationSide = 1000;

// The candidates of each query, merged: a photo found by several keeps its best score; best first.
std::vector<SearchCandidate> merged(const std::vector<std::vector<SearchCandidate>>& perQuery)
{
    std::vector<SearchCandidate> all;
    for (const auto& found : perQuery) {
        for (const SearchCandidate& candidate : found) {
            const auto same = std::find_if(all.begin(), all.end(),
                                           [&](const SearchCandidate& c) { return c.photoId == candidate.photoId; });
            if (same == all.end())
                all.push_back(candidate);
            else if (candidate.result.confidence > same->result.confidence)
                *same = candidate;
        }
    }
    std::stable_sort(all.begin(), all.end(), [](const SearchCandidate& a, const SearchCandidate& b) {
        return a.result.confidence > b.result.confidence;
    });
    return all;
}
} // namespace

SearchPipeline::SearchPipeline(IImageCropperService& cropper, IEmbeddingService& embeddingService,
                               IVectorIndexService& vectorIndex, SearchCandidateFinder& candidateFinder,
                               QueryMatching matching)
    : cropper_(cropper),
      embeddingService_(embeddingService),
      vectorIndex_(vectorIndex),
      candidateFinder_(candidateFinder),
      matching_(matching)
{
}

QCoro::Task<SearchOutcome> SearchPipeline::plain(Query query, QString queryPath)
{
    SearchOutcome outcome;
    outcome.searchedQuad = query.quad;
    outcome.queryImagePath = co_await cropper_.cropImage(query.stillPath, query.quad.bounds(), queryPath, query.rotation);

    AppLogger::info(QStringLiteral("Generating query visual embedding from %1...").arg(outcome.queryImagePath), kTag);
    auto embedding = co_await embeddingService_.generateEmbeddingFromFile(outcome.queryImagePath);

    AppLogger::info(QStringLiteral("Querying vector index for best match (>90% probability)..."), kTag);
    const auto hits = co_await vectorIndex_.search(embedding, kTopK);

    // The best hit whose photo still exists decides; a weaker one behind it is never shown.
    const auto best = co_await candidateFinder_.existing(hits, 1);
    if (!best.empty() && best.front().result.confidence >= MatchRanking::kMinimumConfidence)
        outcome.results.push_back(best.front().result);
    if (query.candidateCount > 0)
        outcome.candidates = co_await candidateFinder_.nearest(std::move(embedding), query.candidateCount);
    co_return outcome;
}

QCoro::Task<QString> SearchPipeline::cutQuery(Query query, CropQuad quad, QString queryPath)
{
    // A rectangle is cut exactly as the plain search cuts it.
    if (quad.isRectangle())
        co_return co_await cropper_.cropImage(query.stillPath, quad.bounds(), queryPath, query.rotation);
    const QImage still = co_await cropper_.uprightStill(query.stillPath);
    const QImage flat = co_await matching_.locator->straighten(still, quad, query.rotation, 0);
    co_return co_await cropper_.writeQueryImage(query.stillPath, flat, queryPath);
}

QCoro::Task<VerificationQuery> SearchPipeline::cutForVerification(Query query, QueryCut cut, QString cutPath)
{
    // The whole frame has no room around it.
    if (cut.quad == CropQuad::of(fullFrameCropRect))
        co_return VerificationQuery{cutPath, 0.0};
    const QImage still = co_await cropper_.uprightStill(query.stillPath);
    const QImage flat = co_await matching_.locator->straighten(still, cut.quad.widened(kVerificationMargin), query.rotation,
                                                               kVerificationSide);
    const QString written = co_await cropper_.writeQueryImage(query.stillPath, flat, cut.path.chopped(4) + QStringLiteral("_verify.jpg"));
    co_return VerificationQuery{written, kVerificationMargin};
}

QCoro::Task<std::vector<SearchCandidate>> SearchPipeline::searchCut(Query query, QueryCut cut, int wanted, MatchedSearch* search)
{
    const QString path = co_await cutQuery(query, cut.quad, cut.path);
    search->queryPaths.push_back(path);
    const VerificationQuery verified = co_await cutForVerification(query, cut, path);
    search->verified.push_back(verified);
    AppLogger::info(QStringLiteral("Generating query visual embedding from %1...").arg(path), kTag);
    auto embedding = co_await embeddingService_.generateEmbeddingFromFile(path);
    AppLogger::info(QStringLiteral("Querying vector index for best match (>90% probability)..."), kTag);
    const auto hits = co_await vectorIndex_.search(embedding, wanted);
    auto found = co_await candidateFinder_.existing(hits, static_cast<std::size_t>(wanted));
    if (!found.empty()) {
        const double floor = found.front().result.confidence - kVerifiedMargin;
        std::erase_if(found, [floor](const SearchCandidate& c) { return c.result.confidence < floor; });
    }
    if (search->queryPaths.size() == 1 && query.candidateCount > 0)
        search->nearest = co_await candidateFinder_.nearest(std::move(embedding), query.candidateCount);
    co_return found;
}

QCoro::Task<SearchOutcome> SearchPipeline::verified(Query query, QString queryPath)
{
    const CropQuad wholeFrame = CropQuad::of(fullFrameCropRect);
    const QueryCut frameCut{wholeFrame, queryPath.chopped(4) + QStringLiteral("_frame.jpg")};
    std::vector<QueryCut> cuts{{query.quad, queryPath}};
    // A doubtful outline may be something inside the picture, or there is no print edge at all.
    if (query.proposalConfidence < PrintProposal::kConvincing && !(query.quad == wholeFrame))
        cuts.push_back(frameCut);

    MatchedSearch search;
    std::vector<std::vector<SearchCandidate>> perQuery;
    for (std::size_t q = 0; q < cuts.size(); ++q)
        perQuery.push_back(co_await searchCut(query, cuts[q], q == 0 ? kVerifiedHits : kVerifiedWholeFrameHits, &search));
    std::vector<SearchCandidate> candidates = merged(perQuery);
    MatchEvidence evidence = co_await verify(search.verified, candidates);
    MatchRanking::Decision decision = MatchRanking::decide(candidates, evidence, query.showVerifiedBelowThreshold);
    // Nothing verified through a convincing outline: it was an edge inside the picture after all.
    const bool noneVerified = std::none_of(evidence.candidates.begin(), evidence.candidates.end(), MatchRanking::isVerified);
    if (noneVerified && cuts.size() == 1 && !(query.quad == wholeFrame)) {
        cuts.push_back(frameCut);
        perQuery.push_back(co_await searchCut(query, frameCut, kSecondChanceHits, &search));
        candidates = merged(perQuery);
        evidence = co_await verify(search.verified, candidates);
        decision = MatchRanking::decide(candidates, evidence, query.showVerifiedBelowThreshold);
    }

    SearchOutcome outcome;
    outcome.queryImagePath = search.queryPaths.front();
    outcome.candidates = std::move(search.nearest);
    outcome.results = std::move(decision.results);
    outcome.sameSession = std::move(decision.sameSession);
    outcome.sessionUndecided = decision.undecided;
    outcome.searchedQuad = cuts[std::size_t(std::max(decision.resultQuery, 0))].quad;
    co_return outcome;
}

QCoro::Task<MatchEvidence> SearchPipeline::verify(std::vector<VerificationQuery> queries, std::vector<SearchCandidate> candidates)
{
    std::vector<QString> candidatePaths;
    for (const SearchCandidate& candidate : candidates)
        candidatePaths.push_back(candidate.result.filePath);
    co_return co_await matching_.verifier->verify(std::move(queries), std::move(candidatePaths));
}

} // namespace kavren
