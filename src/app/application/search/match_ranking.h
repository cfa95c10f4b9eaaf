#pragma once

#include "application/search/search_types.h"
#include "domain/entities/match_evidence.h"

#include <vector>

namespace kavren {

// What a search shows once its candidates are verified: the exact original (verified first, the
// one preferred over its near-identical siblings by where they differ, agreeing points and pixel
// agreement; else the best score at 90 % or more), and the other frames of its session.
class MatchRanking {
public:
    static constexpr double kMinimumConfidence = 0.9;
    // This many agreeing points make a candidate the very photo the print was made from.
    static constexpr int kConfirming = 40;
    // ... and their pixels, aligned, correlate at least this much: points that agree on a mapping
    // through pixels that do not are chance (a repeated pattern), not the photo.
    static constexpr double kCorrelating = 0.5;
    // Fewer than this, when both the query and the candidate had enough features to find, mean
    // the candidate is not the photo, however close its embedding.
    static constexpr int kRejecting = 12;
    static constexpr int kEnoughFeatures = 150;
    // How far below the result's score a frame of the same session may lie.
    static constexpr double kSessionMargin = 0.05;
    // The weights of the agreeing points' share and of pixel agreement beside the places where
    // two verified frames differ, when they are compared.
    static constexpr double kPointsWeight = 2.0;
    static constexpr double kAgreementWeight = 2.0;
    // ... and of how closely each one's frame runs along the print's edge.
    static constexpr double kOutlineWeight = 1.0;
    // How much more the printed frame must be preferred over each other verified frame for the
    // search to name it; closer, the frames are shown side by side undecided. Prints on a table
    // are soft, lit unevenly and glare: below this, a burst's wrong frame was named about once
    // in ten searches of our benchmark.
    static constexpr double kClearLead = 0.5;

    struct Decision {
        std::vector<SearchResult> results;      // none or one
        std::vector<SearchResult> sameSession;  // the closest first
        int resultQuery = -1;                   // the query the result (or the likeliest undecided frame) was verified with
        // Several verified frames fit the print and none explains it clearly better: no result is
        // named and they are all in sameSession, the likeliest first.
        bool undecided = false;
    };

    // Enough agreeing points through pixels that agree too: the very photo, or a frame of its burst.
    static bool isVerified(const CandidateEvidence& seen);

    // candidates: best score first; evidence: one entry per candidate in the same order.
    static Decision decide(const std::vector<SearchCandidate>& candidates, const MatchEvidence& evidence,
                           bool showVerifiedBelowThreshold);
};

} // namespace kavren
