#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

namespace kavren {

// The cosine of the angle between two vectors of one length; not a number when either is all zeros.
inline double cosineSimilarity(const std::vector<double>& a, const std::vector<double>& b)
{
    double dot = 0.0, normA = 0.0, normB = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        dot += a[i] * b[i];
        normA += a[i] * a[i];
        normB += b[i] * b[i];
    }
    return dot / std::sqrt(normA * normB);
}

} // namespace kavren
