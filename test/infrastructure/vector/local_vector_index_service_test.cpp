#include "core/errors/exceptions.h"
#include "index_file_bytes.h"
#include "infrastructure/vector/cluster_centroids.h"
#include "vector_index_fixture.h"

#include <gtest/gtest.h>

#include <set>

using namespace kavren;
using namespace kavren::test;

namespace {

constexpr qsizetype headerAndCentroids = 20 + 128 * 512 * 4;
constexpr qsizetype recordSize = 2064;

QByteArray recordOf(const QByteArray& file, int slot)
{
    return file.mid(headerAndCentroids + slot * recordSize, recordSize);
}

std::vector<qint64> idsOf(const std::vector<VectorSearchResult>& hits)
{
    std::vector<qint64> ids;
    for (const auto& hit : hits)
        ids.push_back(hit.photoId);
    return ids;
}

std::vector<double> scaled(std::vector<double> v, double factor)
{
    for (double& x : v)
        x *= factor;
    return v;
}

} // namespace

using LocalVectorIndex = VectorIndexFixture;

TEST_F(LocalVectorIndex, AddingAnIdAgainReplacesItsVectorInTheSameSlot)
{
    RandomVectors random(1);
    const auto first = random.next();
    const auto second = random.next();
    add(7, first);
    add(7, second);
    EXPECT_EQ(index.indexedPhotoIds(), std::vector<qint64>{7});
    EXPECT_NEAR(search(second)[0].similarity, 1.0, 1e-6);
    EXPECT_LT(search(first)[0].similarity, 0.5);

    // update of an unknown id adds it.
    test::waitFor(index.update(8, first));
    EXPECT_EQ(index.indexedPhotoIds(), (std::vector<qint64>{7, 8}));
    EXPECT_EQ(search(first)[0].photoId, 8);
}

TEST_F(LocalVectorIndex, RemovingMovesTheLastSlotIntoTheHole)
{
    fill(10, 3, 2); // ids 10, 11, 12 in slots 0, 1, 2
    test::waitFor(index.save());
    const QByteArray before = readAll(path);

    test::waitFor(index.remove(10));
    test::waitFor(index.remove(999)); // no slot: ignored
    EXPECT_EQ(index.indexedPhotoIds(), (std::vector<qint64>{12, 11}));
    test::waitFor(index.save());
    const QByteArray after = readAll(path);
    ASSERT_EQ(after.size(), headerAndCentroids + 2 * recordSize);
    // Slot 2's id, cluster and values now sit in slot 0; slot 1 is untouched.
    EXPECT_EQ(recordOf(after, 0), recordOf(before, 2));
    EXPECT_EQ(recordOf(after, 1), recordOf(before, 1));

    test::waitFor(index.remove(11));
    test::waitFor(index.remove(12));
    EXPECT_TRUE(index.indexedPhotoIds().empty());
    EXPECT_TRUE(search(RandomVectors(3).next()).empty());
}

TEST_F(LocalVectorIndex, DimensionMismatchesFailAndChangeNothing)
{
    EXPECT_TRUE(search({}).empty()); // an empty index answers any query with nothing

    const auto vectors = fill(1, 2, 4);
    test::waitFor(index.save());
    const QByteArray before = readAll(path);

    const std::vector<double> short511(511, 0.1);
    EXPECT_EQ(failureText(index.add(3, short511)), "Invalid argument(s): Vector dimension mismatch: expected 512, got 511");
    EXPECT_EQ(failureText(index.add(1, short511)), "Invalid argument(s): Vector dimension mismatch: expected 512, got 511");
    EXPECT_EQ(failureText(index.update(2, short511)), "Invalid argument(s): Vector dimension mismatch: expected 512, got 511");
    EXPECT_EQ(failureText(index.search({}, 5)), "Invalid argument(s): Query dimension mismatch: expected 512, got 0");

    test::waitFor(index.save());
    EXPECT_EQ(readAll(path), before);
}

TEST(LocalVectorIndexLifecycle, EverythingButTheQueriesRefusesBeforeInitialize)
{
    LocalVectorIndexService index;
    const QString refused = notInitialized;
    EXPECT_FALSE(index.isInitialized());
    EXPECT_TRUE(index.indexedPhotoIds().empty());
    EXPECT_EQ(failureText(index.add(1, std::vector<double>(512, 0.1))), refused);
    EXPECT_EQ(failureText(index.update(1, std::vector<double>(512, 0.1))), refused);
    EXPECT_EQ(failureText(index.remove(1)), refused);
    EXPECT_EQ(failureText(index.search(std::vector<double>(512, 0.1), 5)), refused);
    EXPECT_EQ(failureText(index.save()), refused);
    EXPECT_EQ(failureText(index.load()), "AppFailure(null): Index path not configured for load. ");
}

TEST_F(LocalVectorIndex, ChangesAreUnsavedUntilASaveHoldingThemIsOnDisk)
{
    const auto vectors = fill(1, 2, 28);
    EXPECT_TRUE(index.hasUnsavedChanges());
    test::waitFor(index.save());
    EXPECT_FALSE(index.hasUnsavedChanges());

    test::waitFor(index.remove(99)); // not held: nothing changes
    EXPECT_FALSE(index.hasUnsavedChanges());
    test::waitFor(index.clear());
    EXPECT_TRUE(index.hasUnsavedChanges());
    test::waitFor(index.load()); // the index is the file again
    EXPECT_FALSE(index.hasUnsavedChanges());

    test::waitFor(index.remove(2));
    auto saving = index.save();
    EXPECT_TRUE(index.hasUnsavedChanges()) << "until the save is on disk";
    auto changing = index.update(1, vectors[1]); // waits for the save's turn to end
    test::waitFor(std::move(saving));
    test::waitFor(std::move(changing));
    EXPECT_TRUE(index.hasUnsavedChanges()) << "changed after the save began";
    test::waitFor(index.save());
    EXPECT_FALSE(index.hasUnsavedChanges());

    LocalVectorIndexService fresh;
    EXPECT_FALSE(fresh.hasUnsavedChanges());
    test::waitFor(fresh.initialize(dir.filePath("fresh.pvi")));
    EXPECT_FALSE(fresh.hasUnsavedChanges()) << "an empty index and no file hold the same";
}

TEST_F(LocalVectorIndex, SelfMatchesAndTopK)
{
    const auto vectors = fill(100, 50, 5);
    for (int i : {0, 17, 49}) {
        const auto hits = search(vectors[i], 3);
        ASSERT_EQ(hits.size(), 3u);
        EXPECT_EQ(hits[0].photoId, 100 + i);
        EXPECT_NEAR(hits[0].similarity, 1.0, 1e-6);
        EXPECT_NEAR(hits[0].distance, 0.0, 1e-6);
        EXPECT_GE(hits[0].similarity, hits[1].similarity);
        EXPECT_GE(hits[1].similarity, hits[2].similarity);
        for (const auto& hit : hits)
            EXPECT_DOUBLE_EQ(hit.distance, 1.0 - hit.similarity);
    }
    EXPECT_TRUE(search(vectors[0], 0).empty());
    EXPECT_EQ(search(vectors[0], 500).size(), 50u);

    const VectorSearchResult hit{5, 0.87654, 0.12346};
    EXPECT_EQ(hit.toString(), "VectorSearchResult(photoId: 5, sim: 0.1235, dist: 0.8765)");
}

TEST_F(LocalVectorIndex, QueryIsScaledToUnitLengthOnlyWhenItIsOffByMoreThanATenThousandth)
{
    const auto vectors = fill(1, 20, 6);
    const std::vector<double> query = RandomVectors(7).next();
    const std::vector<float> stored = toFloats(vectors[3]);

    const auto halved = search(query, 20);
    const auto doubled = search(scaled(query, 2.0), 20);
    ASSERT_EQ(idsOf(doubled), idsOf(halved));
    for (std::size_t i = 0; i < halved.size(); ++i)
        EXPECT_NEAR(doubled[i].similarity, halved[i].similarity, 1e-6);

    // Norm 1.00005 is close enough: the query is used as it is, so similarities scale with it.
    const std::vector<float> unscaled = toFloats(scaled(query, 1.00005));
    const double expected = LocalVectorIndexService::dotProduct(stored.data(), 0, unscaled.data(), 0, 512);
    for (const auto& hit : search(scaled(query, 1.00005), 20)) {
        if (hit.photoId == 4) {
            EXPECT_EQ(hit.similarity, expected);
        }
    }
}

// A query q, the cluster least similar to it, and a vector close to q filed under that cluster.
struct FarNeighbour {
    std::vector<double> query;
    std::vector<double> neighbour;
};

static FarNeighbour farNeighbour()
{
    const ClusterCentroids centroids(512); // the same seed as every fresh index
    const std::vector<double> query = RandomVectors(8).next();
    const int far = centroids.probe(query.data(), 128).back();
    std::vector<double> neighbour(512);
    double norm = 0;
    for (int j = 0; j < 512; ++j) {
        neighbour[j] = query[j] + centroids.values()[far * 512 + j];
        norm += neighbour[j] * neighbour[j];
    }
    for (double& x : neighbour)
        x /= std::sqrt(norm);
    EXPECT_EQ(centroids.nearest(toFloats(neighbour).data()), far);
    return {query, neighbour};
}

TEST_F(LocalVectorIndex, ExhaustiveBelowFiveThousandVectorsClusteredFromThere)
{
    const auto [query, neighbour] = farNeighbour();
    add(-1, neighbour);
    const auto vectors = fill(1, 4998, 9);
    ASSERT_EQ(index.indexedPhotoIds().size(), 4999u);

    // 4,999 vectors: every one is scored, so each is found, the far neighbour included.
    for (std::size_t i = 0; i < vectors.size(); i += 97)
        ASSERT_EQ(search(vectors[i], 1)[0].photoId, qint64(i + 1));
    EXPECT_EQ(search(query, 1)[0].photoId, -1);
    EXPECT_EQ(search(query, 5000).size(), 4999u);

    // 5,000: only 12 clusters are scanned, so the neighbour is missed however close it is,
    // while a stored copy of the query is always found.
    add(-2, query);
    const auto hits = search(query, 5000);
    EXPECT_EQ(hits[0].photoId, -2);
    EXPECT_LT(hits.size(), 5000u);
    for (const auto& hit : hits)
        EXPECT_NE(hit.photoId, -1);
}

TEST_F(LocalVectorIndex, ClusterListsStayExactThroughUpdatesAndRemovals)
{
    auto vectors = fill(0, 5600, 10);
    RandomVectors replacements(11);
    for (int id = 0; id < 5600; id += 7)
        test::waitFor(index.update(id, vectors[id] = replacements.next()));
    std::set<qint64> removed;
    for (int id = 3; id < 5600; id += 13) {
        test::waitFor(index.remove(id));
        removed.insert(id);
    }
    ASSERT_GE(index.indexedPhotoIds().size(), 5000u);
    // A vector's own cluster is always probed: each remaining one finds itself, exactly once.
    for (int id = 0; id < 5600; ++id) {
        if (removed.contains(id))
            continue;
        const auto hits = search(vectors[id], 3);
        ASSERT_EQ(hits[0].photoId, id);
        EXPECT_NE(hits[1].photoId, id);
    }
}
