#pragma once

#include "domain/entities/match_evidence.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <vector>

namespace kavren {

// Tells the very original of a print from near-identical frames by matching local features of
// the query images against each candidate's file. Runs on worker threads; every candidate file is
// read once per call whatever the number of queries.
class IMatchVerifier {
public:
    virtual ~IMatchVerifier() = default;

    // A candidate file that cannot be read gets no matching points.
    virtual QCoro::Task<MatchEvidence> verify(std::vector<QString> queryPaths, std::vector<QString> candidatePaths) = 0;
};

} // namespace kavren
