#include "infrastructure/health/model_change_guard.h"

#include "core/logging/app_logger.h"
#include "domain/services/i_embedding_service.h"
#include "domain/services/i_vector_index_service.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/database/sql_runner.h"
#include "infrastructure/database/sql_savepoint.h"
#include "infrastructure/health/stored_model.h"

namespace kavren {

namespace {

const QString kTag = QStringLiteral("Health");

} // namespace

ModelChangeGuard::ModelChangeGuard(AppDatabase& database, IEmbeddingService& embedding, ISettingsRepository& settings,
                                   IVectorIndexService& vectorIndex)
    : database_(database), embedding_(embedding), settings_(settings), vectorIndex_(vectorIndex)
{
}

bool ModelChangeGuard::madeByAnotherModel(const StoredModel& stored, const IEmbeddingService& embedding)
{
    return stored.fingerprint != embedding.modelFingerprint() ||
           (stored.name && embedding.isStale(stored.name, stored.version));
}

QCoro::Task<int> ModelChangeGuard::reembedIfModelChanged()
{
    if (!embedding_.isModelLoaded())
        co_return 0;
    const StoredModel stored = co_await StoredModel::read(settings_);
    if (!madeByAnotherModel(stored, embedding_))
        co_return 0;

    const auto vectors = vectorIndex_.indexedPhotoIds().size();
    if (vectors > 0) {
        // The index file forgets the old vectors before the database forgets their keys: a crash in
        // between leaves the change to be found again at the next start, never an old vector beside a new one.
        co_await vectorIndex_.clear();
        co_await vectorIndex_.save();
    }
    // The photos lose their keys together with the record of the old model, or neither happens.
    SqlSavepoint change(database_.sql(), "model_change");
    const int photos = database_.sql().execute("UPDATE photos SET embedding_key = NULL WHERE embedding_key IS NOT NULL");
    co_await StoredModel::write(settings_, embedding_);
    change.release();
    if (photos > 0 || vectors > 0)
        AppLogger::info(QStringLiteral("The image model changed (SHA-256 %1, was %2): dropped %3 vectors, %4 photos "
                                       "will be embedded again.")
                            .arg(embedding_.modelFingerprint().value_or(QString()),
                                 stored.fingerprint.value_or(QStringLiteral("not recorded")))
                            .arg(vectors)
                            .arg(photos),
                        kTag);
    co_return photos;
}

} // namespace kavren
