#pragma once

#include "application/search/search_types.h"
#include "domain/entities/match_evidence.h"
#include "domain/entities/matching_parameters.h"

#include <vector>

namespace kavren {

// What a search shows once its candidates are verified: the exact original (verified first, the
// one preferred over its near-identical siblings by where they differ, agreeing points and pixel
// agreement; else the best score at 90 % or more), and the other frames of its session. Its counts
// of agreeing points are those of the verifier that gathered the evidence.
class MatchRanking {
public:
    static constexpr double kMinimumConfidence = 0.9;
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

    // verifier: the parameters the evidence was counted with.
    explicit MatchRanking(const MatchingParameters& verifier);

    // Enough agreeing points through pixels that agree too: the very photo, or a frame of its burst.
    bool isVerified(const CandidateEvidence& seen) const;
    // Too few agreeing points where both images had features enough to agree: not the photo.
    bool isRejected(const CandidateEvidence& seen, const MatchEvidence& evidence) const;

    // candidates: best score first; evidence: one entry per candidate in the same order.
    Decision decide(const std::vector<SearchCandidate>& candidates, const MatchEvidence& evidence,
                    bool showVerifiedBelowThreshold) const;

private:
    MatchingParameters verifier_;
};

} // namespace kavren
