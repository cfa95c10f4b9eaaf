#pragma once

#include "domain/services/i_match_verifier.h"

#include <memory>

namespace kavren {

class DescribedOriginals;

// ORB features of every image read at about the reading side on its longer side (JPEG originals
// decoded at a DCT scale, in parallel), matched query against candidate, the matches that one
// RANSAC homography explains counted, and the candidate's pixels compared with the query's through
// that homography, and the candidate's frame through it against the print's edge.
class OpenCvMatchVerifier : public IMatchVerifier {
public:
    // Originals kept described: a few searches' worth of candidates.
    static constexpr std::size_t kKeptOriginals = 64;

    explicit OpenCvMatchVerifier(MatchingParameters parameters = {});

    QCoro::Task<MatchEvidence> verify(std::vector<VerificationQuery> queries, std::vector<QString> candidatePaths) override;
    const MatchingParameters& parameters() const override { return parameters_; }

private:
    MatchingParameters parameters_;
    // Shared with the work in flight, which may outlive this verifier by a moment.
    std::shared_ptr<DescribedOriginals> originals_;
};

} // namespace kavren
