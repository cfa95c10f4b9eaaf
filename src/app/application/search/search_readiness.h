#pragma once

#include <QString>

#include <optional>

namespace kavren {

class IEmbeddingService;
class IVectorIndexService;

// Whether a search can run now: the image model is loaded and the library has indexed photos.
class SearchReadiness {
public:
    SearchReadiness(IEmbeddingService& embeddingService, IVectorIndexService& vectorIndex);

    bool isModelLoaded() const;
    // Why a search cannot run now; none when it can.
    std::optional<QString> blocker() const;

private:
    IEmbeddingService& embeddingService_;
    IVectorIndexService& vectorIndex_;
};

} // namespace kavren
