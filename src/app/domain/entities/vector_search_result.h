#pragma once

#include <QString>
#include <QtGlobal>

namespace kavren {

// One hit of a vector search: the photo and how close its embedding is to the query.
struct VectorSearchResult {
    qint64 photoId = 0;
    double distance = 0.0;   // 1 − similarity, in [0, 2]
    double similarity = 0.0; // cosine similarity, in [−1, 1]

    QString toString() const;
    bool operator==(const VectorSearchResult&) const = default;
};

} // namespace kavren
