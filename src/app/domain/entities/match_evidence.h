#pragma once

#include "domain/entities/crop_quad.h"

#include <optional>
#include <vector>

namespace kavren {

// What local features say about one candidate original: how many of them agree on one
// perspective mapping with the best of the queries, and which query that was (-1 for none).
struct CandidateEvidence {
    int matchingPoints = 0;
    int query = -1;
    // Local features found in the candidate; 0 when its file could not be read.
    int features = 0;
    // 0 to 1: how much of that query the candidate covers, aligned, times how closely their pixels
    // correlate. Tells the exact frame from near-identical ones that fit as many features.
    double agreement = 0.0;
    // -1 to 1: how closely their pixels correlate where the candidate covers the query. Points
    // that agree through pixels that do not are chance (a repeated pattern).
    double correlation = 0.0;
    // 0 to 1: how closely the candidate's frame, carried into that query, runs along the print's
    // edge. The printed frame's does; a sibling framed a little differently does not.
    double outline = 0.0;
    // Where the candidate's frame lies in that query image, in fractions of its sides; none when
    // its points were too few to map it.
    std::optional<CropQuad> frame;
};

// Where two candidates that both fit the query differ from each other, which of them the query
// looks like. Frames of one burst differ only in small places (something moved, a highlight
// burnt out); everywhere else they say nothing.
struct FrameDistinction {
    // The two show different pictures somewhere; false for copies of one photo.
    bool differ = false;
    // -1 to 1: over the places where they differ, how much better the first explains the query.
    double lead = 0.0;
};

// The verification of a search's candidates against its query images.
struct MatchEvidence {
    // Local features found in each query image, in the order the queries were given.
    std::vector<int> queryFeatures;
    // One entry per candidate, in the order the candidates were given.
    std::vector<CandidateEvidence> candidates;
    // distinctions[i][j]: candidate i against candidate j (j against i has the opposite lead); no
    // distinction where either was not aligned with the query.
    std::vector<std::vector<FrameDistinction>> distinctions;
};

} // namespace kavren
