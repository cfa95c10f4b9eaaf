#include "infrastructure/health/stored_model.h"

#include "domain/repositories/i_settings_repository.h"
#include "domain/services/i_embedding_service.h"

namespace kavren {

namespace {

const QString kNameKey = QStringLiteral("ai_model_name");
const QString kVersionKey = QStringLiteral("ai_model_version");
const QString kDimensionKey = QStringLiteral("ai_embedding_dim");
const QString kFingerprintKey = QStringLiteral("ai_model_sha256");

} // namespace

QCoro::Task<StoredModel> StoredModel::read(ISettingsRepository& settings)
{
    StoredModel stored;
    stored.name = co_await settings.getSetting(kNameKey);
    stored.version = co_await settings.getSetting(kVersionKey);
    stored.fingerprint = co_await settings.getSetting(kFingerprintKey);
    co_return stored;
}

QCoro::Task<> StoredModel::write(ISettingsRepository& settings, const IEmbeddingService& embedding)
{
    co_await settings.setSetting(kNameKey, embedding.modelName());
    co_await settings.setSetting(kVersionKey, embedding.modelVersion());
    co_await settings.setSetting(kDimensionKey, QString::number(embedding.embeddingDimension()));
    if (const std::optional<QString> fingerprint = embedding.modelFingerprint())
        co_await settings.setSetting(kFingerprintKey, *fingerprint);
}

} // namespace kavren
