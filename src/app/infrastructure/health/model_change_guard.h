#pragma once

#include <QCoro/QCoroTask>

namespace kavren {

class AppDatabase;
class IEmbeddingService;
class ISettingsRepository;
class IVectorIndexService;
struct StoredModel;

// Keeps the vectors of the library made by one model. The library records the model its vectors were
// made with; when another model file is loaded, every vector is dropped and every embedding key
// forgotten, so that the indexer makes them all again while the rows and thumbnails stay. Searches
// meanwhile see only the vectors of the loaded model.
class ModelChangeGuard {
public:
    ModelChangeGuard(AppDatabase& database, IEmbeddingService& embedding, ISettingsRepository& settings,
                     IVectorIndexService& vectorIndex);

    // Whether vectors recorded under `stored` come from another model than the loaded one: another
    // file, or another name or version. A library that recorded no fingerprint cannot tell, so it counts
    // as another model.
    static bool madeByAnotherModel(const StoredModel& stored, const IEmbeddingService& embedding);

    // When the loaded model is not the recorded one: drops the vectors, forgets the embedding keys and
    // records the loaded model. Gives the number of photos whose vectors are to be made again.
    QCoro::Task<int> reembedIfModelChanged();

private:
    AppDatabase& database_;
    IEmbeddingService& embedding_;
    ISettingsRepository& settings_;
    IVectorIndexService& vectorIndex_;
};

} // namespace kavren
