#pragma once

#include "domain/entities/match_evidence.h"
#include "domain/entities/matching_parameters.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <vector>

namespace kavren {

// A query image as verification reads it: the print's cut, with what lay around its outline.
struct VerificationQuery {
    QString path;
    // How far the image reaches beyond the cut on each side, in fractions of the cut's sides; 0
    // for an image that is all cut (the whole frame).
    double margin = 0.0;
};

// Tells the very original of a print from near-identical frames by matching local features of
// the query images against each candidate's file. Runs on worker threads; every candidate file is
// read once per call whatever the number of queries.
class IMatchVerifier {
public:
    virtual ~IMatchVerifier() = default;

    // A candidate file that cannot be read gets no matching points.
    virtual QCoro::Task<MatchEvidence> verify(std::vector<VerificationQuery> queries, std::vector<QString> candidatePaths) = 0;

    // What the evidence was counted with: its points are agreeing points at this reading side.
    virtual const MatchingParameters& parameters() const = 0;
};

} // namespace kavren
