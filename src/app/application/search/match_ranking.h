#pragma once

#include "application/search/search_types.h"
#include "domain/entities/match_evidence.h"

#include <vector>

namespace kavren {

// What a search shows once its candidates are verified: the exact original (verified first, by
// pixel agreement and agreeing points; else the best score at 90 % or more), and the other frames
// of its session.
class MatchRanking {
public:
    static constexpr double kMinimumConfidence = 0.9;
    // This many agreeing points make a candidate the very photo the print was made from.
    static constexpr int kConfirming = 40;
    // Fewer than this, when both the query and the candidate had enough features to find, mean
    // the candidate is not the photo, however close its embedding.
    static constexpr int kRejecting = 12;
    static constexpr int kEnoughFeatures = 150;
    // How far below the result's score a frame of the same session may lie.
    static constexpr double kSessionMargin = 0.05;

    struct Decision {
        std::vector<SearchResult> results;      // none or one
        std::vector<SearchResult> sameSession;  // the closest first
        int resultQuery = -1;                   // the query the result was verified with, if any
    };

    // candidates: best score first; evidence: one entry per candidate in the same order.
    static Decision decide(const std::vector<SearchCandidate>& candidates, const MatchEvidence& evidence,
                           bool showVerifiedBelowThreshold);
};

} // namespace kavren
