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

// What the index is asked for, in the one line both searches log: the best match the plain
// search may name, or the close candidates the verified one judges.
QString indexQueryLine(int wanted, bool verifying)
{
    const QString asked = verifying
                              ? QStringLiteral("the %1 nearest photos to verify").arg(wanted)
                              : QStringLiteral("best match (>%1% probability)").arg(MatchRanking::kMinimumConfidence * 100);
    return QStringLiteral("Querying vector index for %1...").arg(asked);
}

} // namespace

struct SearchPipeline::QueryCut {
    CropQuad quad;
    QString path;
};

struct SearchPipeline::IndexSearch {
    std::vector<double> embedding;
    std::vector<VectorSearchResult> hits;
};

// What the rounds of a verified search have gathered: the cuts searched with, the candidates
// they found, and the last round's evidence about those.
struct SearchPipeline::Rounds {
    Rounds(Query searched, QString firstPath, MatchRanking judging)
        : query(std::move(searched)), queryPath(std::move(firstPath)), ranking(judging)
    {
    }

    Query query;
    QString queryPath;
    MatchRanking ranking;
    std::vector<QueryCut> cuts;
    std::vector<QString> cutPaths;            // the cut images written, in order
    std::vector<VerificationQuery> verified;   // what verification reads of each cut
    std::vector<std::vector<SearchCandidate>> perCut;
    std::vector<SearchCandidate> candidates;   // of all cuts, merged
    std::vector<SearchCandidate> nearest;      // of the first cut, when candidates were asked for
    std::vector<double> embedding;             // of the first cut
    MatchEvidence evidence;

    QueryCut wholeFrame() const
    {
        return {CropQuad::of(fullFrameCropRect), queryPath.chopped(4) + QStringLiteral("_frame.jpg")};
    }
    bool cutsWholeFrame() const { return query.quad == CropQuad::of(fullFrameCropRect); }
};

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

QCoro::Task<SearchPipeline::IndexSearch> SearchPipeline::searchIndex(QString cutPath, int wanted, bool verifying)
{
    AppLogger::info(QStringLiteral("Generating query visual embedding from %1...").arg(cutPath), kTag);
    IndexSearch found;
    found.embedding = co_await embeddingService_.generateEmbeddingFromFile(cutPath);
    AppLogger::info(indexQueryLine(wanted, verifying), kTag);
    found.hits = co_await vectorIndex_.search(found.embedding, wanted);
    co_return found;
}

QCoro::Task<SearchOutcome> SearchPipeline::plain(Query query, QString queryPath)
{
    SearchOutcome outcome;
    outcome.searchedQuad = query.quad;
    outcome.queryImagePath = co_await cropper_.cropImage(query.stillPath, query.quad.bounds(), queryPath, query.rotation);
    IndexSearch searched = co_await searchIndex(outcome.queryImagePath, kTopK, false);

    // The best hit whose photo still exists decides; a weaker one behind it is never shown.
    const auto best = co_await candidateFinder_.existing(searched.hits, 1);
    if (!best.empty() && best.front().result.confidence >= MatchRanking::kMinimumConfidence)
        outcome.results.push_back(best.front().result);
    if (query.candidateCount > 0)
        outcome.candidates = co_await candidateFinder_.nearest(std::move(searched.embedding), query.candidateCount);
    co_return outcome;
}

QCoro::Task<SearchOutcome> SearchPipeline::verified(Query query, QString queryPath)
{
    Rounds rounds(query, queryPath, MatchRanking(matching_.verifier->parameters()));
    co_await firstCut(rounds);
    co_await secondChance(rounds);
    co_await session(rounds);
    co_await refit(rounds);

    const MatchRanking::Decision decision =
        rounds.ranking.decide(rounds.candidates, rounds.evidence, query.showVerifiedBelowThreshold);
    SearchOutcome outcome;
    outcome.queryImagePath = rounds.cutPaths.front();
    outcome.candidates = std::move(rounds.nearest);
    outcome.results = decision.results;
    outcome.sameSession = decision.sameSession;
    outcome.sessionUndecided = decision.undecided;
    outcome.searchedQuad = rounds.cuts[std::size_t(std::max(decision.resultQuery, 0))].quad;
    co_return outcome;
}

QCoro::Task<> SearchPipeline::firstCut(Rounds& rounds)
{
    rounds.cuts.assign(1, QueryCut{rounds.query.quad, rounds.queryPath});
    // A doubtful outline may be something inside the picture, or there is no print edge at all.
    if (rounds.query.proposalConfidence < PrintProposal::kConvincing && !rounds.cutsWholeFrame())
        rounds.cuts.push_back(rounds.wholeFrame());
    for (std::size_t q = 0; q < rounds.cuts.size(); ++q)
        co_await searchCut(rounds, rounds.cuts[q], q == 0 ? kVerifiedHits : kVerifiedWholeFrameHits);
    co_await judge(rounds, rounds.verified);
}

QCoro::Task<> SearchPipeline::secondChance(Rounds& rounds)
{
    const auto& seen = rounds.evidence.candidates;
    const bool noneVerified = std::none_of(seen.begin(), seen.end(), [&rounds](const CandidateEvidence& one) {
        return rounds.ranking.isVerified(one);
    });
    if (!noneVerified || rounds.cuts.size() != 1 || rounds.cutsWholeFrame())
        co_return;
    rounds.cuts.push_back(rounds.wholeFrame());
    co_await searchCut(rounds, rounds.cuts.back(), kSecondChanceHits);
    co_await judge(rounds, rounds.verified);
}

QCoro::Task<> SearchPipeline::session(Rounds& rounds)
{
    const std::optional<std::size_t> surest = surestVerified(rounds.ranking, rounds.evidence);
    if (!surest || *surest >= rounds.candidates.size())
        co_return;
    auto unseen = co_await candidateFinder_.sessionOf(rounds.candidates[*surest].photoId, rounds.embedding,
                                                      kVerifiedHits, kVerifiedMargin);
    std::erase_if(unseen, [&rounds](const SearchCandidate& member) {
        return std::any_of(rounds.candidates.begin(), rounds.candidates.end(),
                           [&member](const SearchCandidate& c) { return c.photoId == member.photoId; });
    });
    if (unseen.empty())
        co_return;
    rounds.candidates = merged({rounds.candidates, unseen});
    co_await judge(rounds, rounds.verified);
}

QCoro::Task<> SearchPipeline::refit(Rounds& rounds)
{
    std::vector<CropQuad> quads;
    for (const QueryCut& cut : rounds.cuts)
        quads.push_back(cut.quad);
    const std::optional<CropQuad> fitted = frameFit(rounds.ranking, quads, rounds.evidence);
    if (!fitted)
        co_return;
    const QueryCut fitCut{*fitted, rounds.queryPath.chopped(4) + QStringLiteral("_fit.jpg")};
    const VerificationQuery fitQuery = co_await cutForVerification(rounds.query, fitCut, fitCut.path);
    std::vector<VerificationQuery> fitQueries(1, fitQuery);
    co_await judge(rounds, std::move(fitQueries));
    rounds.cuts.assign(1, fitCut);
}

QCoro::Task<QString> SearchPipeline::cutQuery(const Query& query, CropQuad quad, QString queryPath)
{
    // A rectangle is cut exactly as the plain search cuts it.
    if (quad.isRectangle())
        co_return co_await cropper_.cropImage(query.stillPath, quad.bounds(), queryPath, query.rotation);
    const QImage still = co_await cropper_.uprightStill(query.stillPath);
    const QImage flat = co_await matching_.locator->straighten(still, quad, query.rotation, 0);
    co_return co_await cropper_.writeQueryImage(query.stillPath, flat, queryPath);
}

QCoro::Task<VerificationQuery> SearchPipeline::cutForVerification(const Query& query, const QueryCut& cut,
                                                                  QString cutPath)
{
    const ReadArea read = readArea(cut.quad);
    if (read.margin == 0.0)
        co_return VerificationQuery{cutPath, 0.0};
    const QImage still = co_await cropper_.uprightStill(query.stillPath);
    const QImage flat = co_await matching_.locator->straighten(still, read.quad, query.rotation,
                                                               matching_.verifier->parameters().verificationCutSide());
    const QString written =
        co_await cropper_.writeQueryImage(query.stillPath, flat, cut.path.chopped(4) + QStringLiteral("_verify.jpg"));
    co_return VerificationQuery{written, read.margin};
}

QCoro::Task<> SearchPipeline::searchCut(Rounds& rounds, QueryCut cut, int wanted)
{
    const QString path = co_await cutQuery(rounds.query, cut.quad, cut.path);
    rounds.cutPaths.push_back(path);
    rounds.verified.push_back(co_await cutForVerification(rounds.query, cut, path));
    IndexSearch searched = co_await searchIndex(path, wanted, true);
    auto found = co_await candidateFinder_.existing(searched.hits, static_cast<std::size_t>(wanted));
    if (!found.empty()) {
        const double floor = found.front().result.confidence - kVerifiedMargin;
        std::erase_if(found, [floor](const SearchCandidate& c) { return c.result.confidence < floor; });
    }
    if (rounds.cutPaths.size() == 1) {
        rounds.embedding = searched.embedding;
        if (rounds.query.candidateCount > 0)
            rounds.nearest = co_await candidateFinder_.nearest(std::move(searched.embedding), rounds.query.candidateCount);
    }
    rounds.perCut.push_back(std::move(found));
    rounds.candidates = merged(rounds.perCut);
}

QCoro::Task<> SearchPipeline::judge(Rounds& rounds, std::vector<VerificationQuery> queries)
{
    std::vector<QString> candidatePaths;
    for (const SearchCandidate& candidate : rounds.candidates)
        candidatePaths.push_back(candidate.result.filePath);
    rounds.evidence = co_await matching_.verifier->verify(std::move(queries), std::move(candidatePaths));
}

} // namespace kavren
