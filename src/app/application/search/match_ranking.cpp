#include "application/search/match_ranking.h"

#include <algorithm>
#include <optional>

namespace kavren {

namespace {

struct Judged {
    SearchResult result;
    int query = -1;
    double agreement = 0.0;
    bool rejected = false;
};

std::vector<Judged> judged(const std::vector<SearchCandidate>& candidates, const MatchEvidence& evidence)
{
    const int queryFeatures = evidence.queryFeatures.empty()
                                  ? 0
                                  : *std::max_element(evidence.queryFeatures.begin(), evidence.queryFeatures.end());
    std::vector<Judged> all;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const CandidateEvidence seen = i < evidence.candidates.size() ? evidence.candidates[i] : CandidateEvidence{};
        Judged one{candidates[i].result, seen.query, seen.agreement, false};
        one.result.matchingPoints = seen.matchingPoints;
        one.result.verified = seen.matchingPoints >= MatchRanking::kConfirming;
        one.rejected = seen.matchingPoints < MatchRanking::kRejecting && queryFeatures >= MatchRanking::kEnoughFeatures
                       && seen.features >= MatchRanking::kEnoughFeatures;
        all.push_back(std::move(one));
    }
    return all;
}

// Verified before unverified; among verified, the closer pixel agreement (near-identical frames
// fit as many points), then more points; otherwise the better score.
bool outranks(const Judged& a, const Judged& b)
{
    if (a.result.verified != b.result.verified)
        return a.result.verified;
    if (a.result.verified && a.agreement != b.agreement)
        return a.agreement > b.agreement;
    if (a.result.verified && a.result.matchingPoints != b.result.matchingPoints)
        return a.result.matchingPoints > b.result.matchingPoints;
    return a.result.confidence > b.result.confidence;
}

} // namespace

MatchRanking::Decision MatchRanking::decide(const std::vector<SearchCandidate>& candidates,
                                            const MatchEvidence& evidence, bool showVerifiedBelowThreshold)
{
    const std::vector<Judged> all = judged(candidates, evidence);
    std::optional<std::size_t> winner;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Judged& one = all[i];
        const bool eligible = !one.rejected && (one.result.confidence >= kMinimumConfidence
                                                || (showVerifiedBelowThreshold && one.result.verified));
        if (eligible && (!winner || outranks(one, all[*winner])))
            winner = i;
    }

    Decision decision;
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
        const bool sibling = one.result.confidence >= reference - kSessionMargin && one.result.matchingPoints >= kRejecting;
        // A close photo that verification turned down is still shown, as a similar one, when
        // nothing else is.
        const bool turnedDown = !winner && one.rejected && one.result.confidence >= kMinimumConfidence;
        if (sibling || turnedDown)
            others.push_back(one);
    }
    std::stable_sort(others.begin(), others.end(), outranks);
    for (Judged& one : others)
        decision.sameSession.push_back(std::move(one.result));
    return decision;
}

} // namespace kavren
