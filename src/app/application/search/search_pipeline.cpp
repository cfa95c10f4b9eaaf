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
// How far verification's cut reaches beyond the outline, in fractions of the print's sides.
constexpr double kVerificationMargin = 0.06;
// A verified frame whose corners lie further than this from the cut's (in fractions of the
// still's sides) shows where the print really is; its frame may reach this far past the still.
constexpr double kFitMoves = 0.01;
constexpr double kFitOverhang = 0.05;
// A verified frame whose outline follows the print's edge this closely shows the cut fits.
constexpr double kFitting = 0.8;

// What verification reads of a cut: the cut with its margin; the whole frame, or a quad too
// lopsided to widen, as it is.
struct ReadArea {
    CropQuad quad;
    double margin = 0.0;
};

ReadArea readArea(const CropQuad& cut)
{
    const CropQuad widened = cut.widened(kVerificationMargin);
    if (cut == CropQuad::of(fullFrameCropRect) || !widened.isConvex())
        return {cut, 0.0};
    return {widened, kVerificationMargin};
}

// The verified candidate with the most agreeing points: the surest of where the print lies and
// which session it belongs to.
std::optional<std::size_t> surestVerified(const MatchRanking& ranking, const MatchEvidence& evidence)
{
    std::optional<std::size_t> surest;
    for (std::size_t i = 0; i < evidence.candidates.size(); ++i)
        if (ranking.isVerified(evidence.candidates[i])
            && (!surest || evidence.candidates[i].matchingPoints > evidence.candidates[*surest].matchingPoints))
            surest = i;
    return surest;
}

// A verified candidate's frame carried into the still through the cut it was seen in, and how far
// its corners lie from that cut's (in fractions of the still's sides).
struct FrameInStill {
    CropQuad quad;
    double moved = 0.0;
};

std::optional<FrameInStill> frameInStill(const CandidateEvidence& seen, const std::vector<CropQuad>& cuts)
{
    if (!seen.frame || seen.query < 0 || std::size_t(seen.query) >= cuts.size())
        return std::nullopt;
    const CropQuad& cut = cuts[std::size_t(seen.query)];
    const CropQuad read = readArea(cut).quad;
    FrameInStill found;
    for (int i = 0; i < 4; ++i) {
        const QPointF p = read.at(seen.frame->corners[i]);
        found.quad.corners[i] = p;
        found.moved = std::max({found.moved, std::abs(p.x() - cut.corners[i].x()), std::abs(p.y() - cut.corners[i].y())});
    }
    return found;
}

// Where the surest verified candidate shows its frame in the still, when the cut
// is clearly elsewhere and no verified frame runs along the print's edge where the cut is.
// cuts: the quad of each query, in order.
std::optional<CropQuad> frameFit(const MatchRanking& ranking, const std::vector<CropQuad>& cuts,
                                 const MatchEvidence& evidence)
{
    for (const CandidateEvidence& seen : evidence.candidates) {
        const std::optional<FrameInStill> frame = frameInStill(seen, cuts);
        if (ranking.isVerified(seen) && frame && seen.outline >= kFitting && frame->moved <= kFitMoves)
            return std::nullopt;
    }
    const std::optional<std::size_t> surest = surestVerified(ranking, evidence);
    const std::optional<FrameInStill> best = surest ? frameInStill(evidence.candidates[*surest], cuts) : std::nullopt;
    // A frame that cannot be cut with a margin around it is no outline to go on.
    if (!best || best->moved <= kFitMoves || readArea(best->quad).margin == 0.0)
        return std::nullopt;
    for (const QPointF& p : best->quad.corners)
        if (p.x() < -kFitOverhang || p.y() < -kFitOverhang || p.x() > 1.0 + kFitOverhang || p.y() > 1.0 + kFitOverhang)
            return std::nullopt;
    return best->quad;
}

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
    const ReadArea read = readArea(cut.quad);
    if (read.margin == 0.0)
        co_return VerificationQuery{cutPath, 0.0};
    const QImage still = co_await cropper_.uprightStill(query.stillPath);
    const QImage flat = co_await matching_.locator->straighten(still, read.quad, query.rotation,
                                                               matching_.verifier->parameters().verificationCutSide());
    const QString written = co_await cropper_.writeQueryImage(query.stillPath, flat, cut.path.chopped(4) + QStringLiteral("_verify.jpg"));
    co_return VerificationQuery{written, read.margin};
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
    if (search->queryPaths.size() == 1)
        search->embedding = embedding;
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

    const MatchRanking ranking(matching_.verifier->parameters());
    MatchedSearch search;
    std::vector<std::vector<SearchCandidate>> perQuery;
    for (std::size_t q = 0; q < cuts.size(); ++q)
        perQuery.push_back(co_await searchCut(query, cuts[q], q == 0 ? kVerifiedHits : kVerifiedWholeFrameHits, &search));
    std::vector<SearchCandidate> candidates = merged(perQuery);
    MatchEvidence evidence = co_await verify(search.verified, candidates);
    MatchRanking::Decision decision = ranking.decide(candidates, evidence, query.showVerifiedBelowThreshold);
    // Nothing verified through a convincing outline: it was an edge inside the picture after all.
    const bool noneVerified = std::none_of(evidence.candidates.begin(), evidence.candidates.end(),
                                           [&ranking](const CandidateEvidence& seen) { return ranking.isVerified(seen); });
    if (noneVerified && cuts.size() == 1 && !(query.quad == wholeFrame)) {
        cuts.push_back(frameCut);
        perQuery.push_back(co_await searchCut(query, frameCut, kSecondChanceHits, &search));
        candidates = merged(perQuery);
        evidence = co_await verify(search.verified, candidates);
        decision = ranking.decide(candidates, evidence, query.showVerifiedBelowThreshold);
    }
    // The verified frame's session may hold frames the print's embedding did not bring near: the
    // printed one may be among them, and must be judged before any frame is named.
    const std::vector<SearchCandidate> unseen = co_await unseenSession(ranking, search.embedding, candidates, evidence);
    if (!unseen.empty()) {
        candidates = merged({candidates, unseen});
        evidence = co_await verify(search.verified, candidates);
        decision = ranking.decide(candidates, evidence, query.showVerifiedBelowThreshold);
    }
    // The verified frame's outline, carried back into the still, is where the print lies: the frames
    // are judged again through a cut that fits it, as the first one may have been a little off.
    std::vector<CropQuad> quads;
    for (const QueryCut& cut : cuts)
        quads.push_back(cut.quad);
    if (const std::optional<CropQuad> fitted = frameFit(ranking, quads, evidence)) {
        const QueryCut fitCut{*fitted, queryPath.chopped(4) + QStringLiteral("_fit.jpg")};
        std::vector<VerificationQuery> fitQuery(1);
        fitQuery.front() = co_await cutForVerification(query, fitCut, fitCut.path);
        evidence = co_await verify(fitQuery, candidates);
        decision = ranking.decide(candidates, evidence, query.showVerifiedBelowThreshold);
        cuts = {fitCut};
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

QCoro::Task<std::vector<SearchCandidate>> SearchPipeline::unseenSession(MatchRanking ranking, std::vector<double> embedding,
                                                                         std::vector<SearchCandidate> candidates,
                                                                         MatchEvidence evidence)
{
    const std::optional<std::size_t> surest = surestVerified(ranking, evidence);
    if (!surest || *surest >= candidates.size())
        co_return {};
    auto session = co_await candidateFinder_.sessionOf(candidates[*surest].photoId, std::move(embedding), kVerifiedHits,
                                                       kVerifiedMargin);
    std::erase_if(session, [&candidates](const SearchCandidate& member) {
        return std::any_of(candidates.begin(), candidates.end(),
                           [&member](const SearchCandidate& c) { return c.photoId == member.photoId; });
    });
    co_return session;
}

QCoro::Task<MatchEvidence> SearchPipeline::verify(std::vector<VerificationQuery> queries, std::vector<SearchCandidate> candidates)
{
    std::vector<QString> candidatePaths;
    for (const SearchCandidate& candidate : candidates)
        candidatePaths.push_back(candidate.result.filePath);
    co_return co_await matching_.verifier->verify(std::move(queries), std::move(candidatePaths));
}

} // namespace kavren
