#include "application/search/search_readiness.h"

#include "application/search/search_failure_message.h"
#include "domain/services/i_embedding_service.h"
#include "domain/services/i_vector_index_service.h"

namespace kavren {

SearchReadiness::SearchReadiness(IEmbeddingService& embeddingService, IVectorIndexService& vectorIndex)
    : embeddingService_(embeddingService), vectorIndex_(vectorIndex)
{
}

bool SearchReadiness::isModelLoaded() const
{
    return embeddingService_.isModelLoaded();
}

std::optional<QString> SearchReadiness::blocker() const
{
    if (!isModelLoaded())
        return QStringLiteral("AI Visual Search model is not loaded yet. Please verify clip_vit_b32.onnx is present.");
    if (vectorIndex_.indexedPhotoIds().empty())
        return emptyLibraryMessage();
    return std::nullopt;
}

} // namespace kavren
