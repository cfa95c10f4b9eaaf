#include "application/search/match_ranking.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace kavren {

namespace {

constexpr double kSameAgreement = 0.01;
constexpr double kSameOutline = 0.1;

struct Judged {
    SearchResult result;
    int query = -1;
    double agreement = 0.0;
    double outline = 0.0;
    bool rejected = false;
    // Summed over the other verified candidates: how much better this one explains the query where
    // they differ.
    double lead = 0.0;
};

std::vector<Judged> judged(const MatchRanking& ranking, const std::vector<SearchCandidate>& candidates,
                           const MatchEvidence& evidence)
{
    std::vector<Judged> all;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const CandidateEvidence seen = i < evidence.candidates.size() ? evidence.candidates[i] : CandidateEvidence{};
        Judged one{candidates[i].result, seen.query, seen.agreement, seen.outline, false, 0.0};
        one.result.matchingPoints = seen.matchingPoints;
        one.result.verified = ranking.isVerified(seen);
        one.rejected = ranking.isRejected(seen, evidence);
        all.push_back(std::move(one));
    }
    return all;
}

FrameDistinction distinctionOf(const MatchEvidence& evidence, std::size_t i, std::size_t j)
{
    if (i < evidence.distinctions.size() && j < evidence.distinctions[i].size())
        return evidence.distinctions[i][j];
    return {};
}

// How much better verified candidate i explains the query than verified candidate j: where their
// pictures differ, which one the query looks like; then which one fits more points and agrees
// more closely pixel by pixel. Each says little alone (a glare spot, a softer print), together
// they tell the printed frame of a burst from its siblings.
double preference(const std::vector<Judged>& all, const MatchEvidence& evidence, std::size_t i, std::size_t j)
{
    const FrameDistinction distinction = distinctionOf(evidence, i, j);
    const double points = all[i].result.matchingPoints - all[j].result.matchingPoints;
    const double morePoints = std::max(all[i].result.matchingPoints, all[j].result.matchingPoints);
    return (distinction.differ ? distinction.lead : 0.0) + MatchRanking::kPointsWeight * points / morePoints
           + MatchRanking::kAgreementWeight * (all[i].agreement - all[j].agreement)
           + MatchRanking::kOutlineWeight * (all[i].outline - all[j].outline);
}

void addLeads(std::vector<Judged>& all, const MatchEvidence& evidence)
{
    for (std::size_t i = 0; i < all.size(); ++i)
        for (std::size_t j = 0; j < all.size(); ++j)
            if (i != j && all[i].result.verified && all[j].result.verified)
                all[i].lead += preference(all, evidence, i, j);
}

// Verified before unverified; among verified, the one preferred over the others; otherwise the
// better score.
bool outranks(const Judged& a, const Judged& b)
{
    if (a.result.verified != b.result.verified)
        return a.result.verified;
    if (a.result.verified && a.lead != b.lead)
        return a.lead > b.lead;
    return a.result.confidence > b.result.confidence;
}

// Copies of one photo (no place where they differ, as many points, the same pixel agreement and
// frame):
// either is the original, so neither makes the choice doubtful.
bool copies(const std::vector<Judged>& all, const MatchEvidence& evidence, std::size_t i, std::size_t j)
{
    const int morePoints = std::max(all[i].result.matchingPoints, all[j].result.matchingPoints);
    return !distinctionOf(evidence, i, j).differ && std::abs(all[i].agreement - all[j].agreement) <= kSameAgreement
           && std::abs(all[i].outline - all[j].outline) <= kSameOutline
           && std::abs(all[i].result.matchingPoints - all[j].result.matchingPoints) <= morePoints / 10;
}

// The verified candidate is the one printed only if it is clearly preferred over every other
// verified frame that is not a copy of it.
bool clearlyAhead(const std::vector<Judged>& all, const MatchEvidence& evidence, std::size_t winner)
{
    for (std::size_t j = 0; j < all.size(); ++j) {
        if (j == winner || !all[j].result.verified || copies(all, evidence, winner, j))
            continue;
        if (preference(all, evidence, winner, j) < MatchRanking::kClearLead)
            return false;
    }
    return true;
}

} // namespace

MatchRanking::MatchRanking(const MatchingParameters& verifier) : verifier_(verifier) {}

bool MatchRanking::isVerified(const CandidateEvidence& seen) const
{
    return seen.matchingPoints >= verifier_.confirming && seen.correlation >= verifier_.correlating;
}

bool MatchRanking::isRejected(const CandidateEvidence& seen, const MatchEvidence& evidence) const
{
    const int queryFeatures = evidence.queryFeatures.empty()
                                  ? 0
                                  : *std::max_element(evidence.queryFeatures.begin(), evidence.queryFeatures.end());
    return seen.matchingPoints < verifier_.rejecting && queryFeatures >= verifier_.enoughFeatures
           && seen.features >= verifier_.enoughFeatures;
}

MatchRanking::Decision MatchRanking::decide(const std::vector<SearchCandidate>& candidates,
                                            const MatchEvidence& evidence, bool showVerifiedBelowThreshold) const
{
    std::vector<Judged> all = judged(*this, candidates, evidence);
    addLeads(all, evidence);
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (!all[i].rejected && (!best || outranks(all[i], all[*best])))
            best = i;

    Decision decision;
    std::optional<std::size_t> winner;
    if (best) {
        const Judged& one = all[*best];
        const bool eligible = one.result.confidence >= kMinimumConfidence
                              || (showVerifiedBelowThreshold && one.result.verified);
        decision.undecided = one.result.verified && !clearlyAhead(all, evidence, *best);
        if (eligible && !decision.undecided)
            winner = best;
        // Undecided frames were still verified through that query.
        if (decision.undecided)
            decision.resultQuery = one.query;
    }
    double reference = all.empty() ? 0.0 : all.front().result.confidence;
    if (winner) {
        decision.results.push_back(all[*winner].result);
        decision.resultQuery = all[*winner].query;
        reference = all[*winner].result.confidence;
    }
    std::vector<Judged> others;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Judged& one = all[i];
        if (winner && i == *winner)
            continue;
        const bool sibling = one.result.confidence >= reference - kSessionMargin && one.result.matchingPoints >= verifier_.rejecting;
        // Frames verification could not tell apart are all shown, for the studio to pick.
        const bool undecidedFrame = decision.undecided && one.result.verified;
        // A close photo that verification turned down is still shown, as a similar one, when
        // nothing else is.
        const bool turnedDown = !winner && one.rejected && one.result.confidence >= kMinimumConfidence;
        if (sibling || undecidedFrame || turnedDown)
            others.push_back(one);
    }
    std::stable_sort(others.begin(), others.end(), outranks);
    for (Judged& one : others)
        decision.sameSession.push_back(std::move(one.result));
    return decision;
}

} // namespace kavren
