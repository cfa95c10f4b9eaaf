#include "domain/entities/vector_search_result.h"

namespace kavren {

QString VectorSearchResult::toString() const
{
    return QStringLiteral("VectorSearchResult(photoId: %1, sim: %2, dist: %3)")
        .arg(photoId)
        .arg(similarity, 0, 'f', 4)
        .arg(distance, 0, 'f', 4);
}

} // namespace kavren
