#include "health_fixture.h"

#include "core/utils/file_contents.h"
#include "infrastructure/health/model_change_guard.h"
#include "infrastructure/health/stored_model.h"
#include "support/log_capture.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace kavren;
using namespace kavren::test;

namespace {

const QString kOtherModel = QStringLiteral(KAVREN_TEST_FIXTURES "/models/clip_vit_b32_reseeded.onnx");

std::unique_ptr<OnnxEmbeddingService> loadedModel(const QString& path)
{
    auto model = std::make_unique<OnnxEmbeddingService>();
    test::waitFor(model->initialize(path, std::nullopt));
    return model;
}

QString sha256Of(const QString& path)
{
    return QString::fromLatin1(QCryptographicHash::hash(readFileContents(path), QCryptographicHash::Sha256).toHex());
}

// A library indexed with the test model, whose model file is then swapped for one that embeds differently.
class ModelChangeTest : public ::testing::Test {
protected:
    ModelChangeTest()
    {
        // The first start records the model before anything is indexed.
        EXPECT_EQ(test::waitFor(guardFor(*f.harness.embedding).reembedIfModelChanged()), 0);
        root = f.harness.addRootWithPhotos("archive", kPhotos);
        f.harness.run();
    }

    ModelChangeGuard guardFor(IEmbeddingService& model)
    {
        return ModelChangeGuard(f.database, model, f.settings, f.harness.index);
    }

    IndexHealthReport reportWith(IEmbeddingService& model)
    {
        IndexHealthService health(f.database, f.harness.photos, f.harness.thumbnails, f.watcher, model, f.settings,
                                  f.libraries);
        return test::waitFor(health.getHealthReport());
    }

    std::set<qint64> keyedIds()
    {
        std::set<qint64> ids;
        for (const Photo& photo : f.harness.allPhotos())
            if (photo.embeddingKey)
                ids.insert(*photo.id);
        return ids;
    }

    static constexpr int kPhotos = 12;
    HealthFixture f{Model::test};
    LibraryRoot root;
};

} // namespace

TEST_F(ModelChangeTest, TheSameModelFileChangesNothing)
{
    ASSERT_EQ(f.harness.stats().indexed, kPhotos);
    const auto fingerprint = f.harness.embedding->modelFingerprint();
    ASSERT_EQ(fingerprint, sha256Of(KAVREN_TEST_FIXTURES "/models/clip_vit_b32.onnx"));
    EXPECT_EQ(test::waitFor(StoredModel::read(f.settings)).fingerprint, fingerprint);

    auto sameFile = loadedModel(KAVREN_TEST_FIXTURES "/models/clip_vit_b32.onnx");
    EXPECT_EQ(test::waitFor(guardFor(*sameFile).reembedIfModelChanged()), 0);
    EXPECT_EQ(f.harness.index.indexedPhotoIds().size(), std::size_t(kPhotos));
    EXPECT_FALSE(reportWith(*sameFile).embeddingsStale);
}

// The other model is found stale, every photo is embedded again with its rows and thumbnails kept,
// and at no moment does the index hold a vector of the old model beside one of the new.
TEST_F(ModelChangeTest, ASwappedModelFileIsStaleAndEveryPhotoIsEmbeddedAgainWithoutMixing)
{
    auto other = loadedModel(kOtherModel);
    const std::vector<Photo> before = f.harness.allPhotos();
    std::map<QString, QDateTime> thumbnailTimes;
    for (const Photo& photo : before)
        thumbnailTimes[*photo.thumbnailPath] = QFileInfo(*photo.thumbnailPath).lastModified();

    const IndexHealthReport stale = reportWith(*other);
    EXPECT_TRUE(stale.embeddingsStale);
    EXPECT_EQ(stale.reembedCount, kPhotos);

    LogCapture log;
    EXPECT_EQ(test::waitFor(guardFor(*other).reembedIfModelChanged()), kPhotos);
    EXPECT_TRUE(f.harness.index.indexedPhotoIds().empty());
    EXPECT_TRUE(keyedIds().empty());
    EXPECT_EQ(f.harness.stats().indexed, kPhotos); // the rows stay indexed
    EXPECT_TRUE(log.contains(QStringLiteral("The image model changed (SHA-256 %1, was %2): dropped %3 vectors, %3 photos "
                                            "will be embedded again.")
                                 .arg(*other->modelFingerprint(), *f.harness.embedding->modelFingerprint())
                                 .arg(kPhotos)));
    EXPECT_EQ(test::waitFor(StoredModel::read(f.settings)).fingerprint, other->modelFingerprint());
    const IndexHealthReport switched = reportWith(*other);
    EXPECT_FALSE(switched.embeddingsStale);
    EXPECT_EQ(switched.reembedCount, kPhotos);

    // Every vector in the index at any moment belongs to a photo embedded by the new model.
    int checks = 0;
    f.harness.photos.afterCompleted = [&] {
        const std::vector<qint64> inIndex = f.harness.index.indexedPhotoIds();
        const std::set<qint64> keyed = keyedIds();
        for (qint64 id : inIndex)
            EXPECT_TRUE(keyed.contains(id)) << id;
        ++checks;
    };
    LibraryIndexer reembedder(5, *other, f.harness.libraries, f.harness.photos, f.harness.thumbnails, f.harness.index);
    reembedder.setConcurrency(1);
    test::waitFor(reembedder.processPendingQueue());
    f.harness.photos.afterCompleted = nullptr;

    EXPECT_EQ(checks, kPhotos);
    const std::vector<Photo> after = f.harness.allPhotos();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].id, before[i].id);
        EXPECT_EQ(after[i].status, PhotoStatus::indexed);
        EXPECT_EQ(after[i].embeddingKey, before[i].embeddingKey);
        EXPECT_EQ(after[i].thumbnailPath, before[i].thumbnailPath);
        EXPECT_EQ(QFileInfo(*after[i].thumbnailPath).lastModified(), thumbnailTimes[*after[i].thumbnailPath]);
    }
    EXPECT_EQ(f.harness.index.indexedPhotoIds().size(), std::size_t(kPhotos));
    EXPECT_EQ(reportWith(*other).reembedCount, 0);

    // A photo embedded by the new model finds itself: its vector in the index is the new model's.
    for (const Photo& photo : after) {
        const std::vector<double> query = test::waitFor(other->generateEmbeddingFromFile(photo.filePath));
        const std::vector<VectorSearchResult> hits = test::waitFor(f.harness.index.search(query, 1));
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_EQ(hits.front().photoId, *photo.id);
        EXPECT_GT(hits.front().similarity, 0.999);
    }
}

// Libraries written before fingerprints were recorded cannot tell which file made their vectors.
TEST_F(ModelChangeTest, ALibraryWithoutARecordedFingerprintIsEmbeddedAgain)
{
    f.database.sql().execute("DELETE FROM app_settings WHERE key = 'ai_model_sha256'");
    EXPECT_TRUE(reportWith(*f.harness.embedding).embeddingsStale);
    EXPECT_EQ(test::waitFor(guardFor(*f.harness.embedding).reembedIfModelChanged()), kPhotos);
    EXPECT_TRUE(f.harness.index.indexedPhotoIds().empty());
}
