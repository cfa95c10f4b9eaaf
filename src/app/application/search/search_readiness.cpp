#include "application/search/search_readiness.h"

#include "application/search/search_failure_message.h"
#include "core/errors/error.h"
#include "core/logging/app_logger.h"
#include "domain/repositories/i_photo_repository.h"
#include "domain/services/i_embedding_service.h"
#include "domain/services/i_vector_index_service.h"

#include <QPointer>

namespace kavren {

SearchReadiness::SearchReadiness(IEmbeddingService& embeddingService, IVectorIndexService& vectorIndex,
                                 IPhotoRepository& photoRepository, QObject* parent)
    : QObject(parent), embeddingService_(embeddingService), vectorIndex_(vectorIndex), photoRepository_(photoRepository)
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

QString SearchReadiness::unavailableWarning() const
{
    if (unavailablePhotoCount_ == 0)
        return {};
    return (unavailablePhotoCount_ == 1
                ? QStringLiteral("1 photo is on a drive that is not connected: it cannot be found until it is back")
                : QStringLiteral("%1 photos are on a drive that is not connected: they cannot be found until it is back")
                      .arg(unavailablePhotoCount_));
}

QCoro::Task<> SearchReadiness::refresh()
{
    // Started without waiting by screens, so it may end after its owner (in tests that drop it).
    const QPointer<SearchReadiness> self(this);
    int count = 0;
    try {
        count = (co_await photoRepository_.getPhotoStats()).unavailable;
    } catch (...) {
        // The warning stays as it was; the search itself reports a database that fails.
        AppLogger::warning(QStringLiteral("Could not count unavailable photos: ") + errorText(std::current_exception()),
                           QStringLiteral("Search"));
        co_return;
    }
    if (!self || count == self->unavailablePhotoCount_)
        co_return;
    self->unavailablePhotoCount_ = count;
    Q_EMIT self->changed();
}

} // namespace kavren
