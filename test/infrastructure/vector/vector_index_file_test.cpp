#include "core/errors/app_failure.h"
#include "index_file_bytes.h"
#include "infrastructure/platform/durable_file_operations.h"
#include "infrastructure/vector/cluster_centroids.h"
#include "infrastructure/vector/vector_index_file_reader.h"
#include "support/log_capture.h"
#include "vector_index_fixture.h"

#include <QDir>
#include <QSemaphore>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <type_traits>

using namespace kavren;
using namespace kavren::test;

namespace {

constexpr qsizetype headerAndCentroids = 20 + 128 * 512 * 4;
constexpr qsizetype recordSize = 2064;
constexpr quint32 magic = 0x50465649;

std::vector<float> freshCentroids()
{
    return ClusterCentroids(512).values();
}

} // namespace

using VectorIndexFile = VectorIndexFixture;

TEST_F(VectorIndexFile, EmptyIndexIsHeaderAndCentroidsOnly)
{
    LogCapture log;
    test::waitFor(index.save());
    const QByteArray bytes = readAll(path);
    ASSERT_EQ(bytes.size(), 262164);
    EXPECT_EQ(bytes.left(4), "IVFP");
    EXPECT_EQ(bytes, IndexFileBytes().header(magic, 1, 512, 0, 128).floats(freshCentroids()).bytes());
    EXPECT_TRUE(log.contains("Saved 0 vectors to " + path + " (0.3 MB)"));
    EXPECT_FALSE(QFile::exists(path + ".tmp"));

    // A second fresh index has the same centroids, and the file loads back as an empty index.
    LocalVectorIndexService other;
    test::waitFor(other.initialize(path));
    EXPECT_TRUE(other.isInitialized());
    EXPECT_TRUE(other.indexedPhotoIds().empty());
    EXPECT_TRUE(log.contains("Loaded 0 vectors from " + path));
    const QString otherPath = dir.filePath("other.pvi");
    test::waitFor(other.initialize(otherPath));
    test::waitFor(other.save());
    EXPECT_EQ(readAll(otherPath), bytes);
}

TEST_F(VectorIndexFile, RecordsAreWrittenInSlotOrderAndLoadBackExactly)
{
    const auto vectors = fill(1000, 2500, 20);
    LogCapture log;
    test::waitFor(index.save());
    const QByteArray bytes = readAll(path);
    ASSERT_EQ(bytes.size(), 20 + 262144 + 2500 * 2064);
    EXPECT_TRUE(log.contains("Saved 2500 vectors to " + path + " (5.2 MB)"));
    EXPECT_EQ(IndexFileBytes::u32At(bytes, 12), 2500u);

    const ClusterCentroids centroids(512);
    for (int slot = 0; slot < 2500; ++slot) {
        const qsizetype at = headerAndCentroids + slot * recordSize;
        const std::vector<float> values = toFloats(vectors[slot]);
        ASSERT_EQ(IndexFileBytes::i64At(bytes, at), 1000 + slot);
        ASSERT_EQ(IndexFileBytes::i32At(bytes, at + 8), centroids.nearest(values.data()));
        ASSERT_EQ(IndexFileBytes::i32At(bytes, at + 12), 0);
        ASSERT_EQ(IndexFileBytes::floatsAt(bytes, at + 16, 512), values);
    }

    // The reader hands the records over in runs of any length, reading them chunk by chunk.
    VectorIndexFileReader reader(path);
    test::waitFor(reader.readHead());
    EXPECT_EQ(reader.count(), 2500u);
    EXPECT_EQ(reader.centroids(), centroids.values());
    std::vector<float> runVectors(1300 * 512);
    std::vector<qint64> runIds(1300);
    std::vector<qint32> runClusters(1300);
    for (std::size_t first : {0, 1200}) {
        const std::size_t size = first == 0 ? 1200 : 1300;
        test::waitFor(reader.readRecords(size, {runVectors.data(), runIds.data(), runClusters.data()}));
        for (std::size_t r = 0; r < size; r += 111) {
            EXPECT_EQ(runIds[r], qint64(1000 + first + r));
            EXPECT_EQ(runClusters[r], centroids.nearest(toFloats(vectors[first + r]).data()));
            EXPECT_EQ(std::vector<float>(runVectors.begin() + r * 512, runVectors.begin() + (r + 1) * 512),
                      toFloats(vectors[first + r]));
        }
    }
    EXPECT_EQ(reader.unrequested(), 0u);

    LocalVectorIndexService loaded;
    test::waitFor(loaded.initialize(path));
    EXPECT_TRUE(log.contains("Loaded 2500 vectors from " + path));
    EXPECT_EQ(loaded.indexedPhotoIds(), index.indexedPhotoIds());
    RandomVectors queries(21);
    for (int i = 0; i < 5; ++i) {
        const auto query = i < 2 ? vectors[i * 100] : queries.next();
        EXPECT_EQ(test::waitFor(loaded.search(query, 10)), search(query, 10));
    }
    test::waitFor(loaded.save());
    EXPECT_EQ(readAll(path), bytes);
}

TEST(VectorIndexFileDamage, EveryDamagedFileFailsToLoadAndIsLeftAsItWas)
{
    const std::vector<float> centroids = freshCentroids();
    const std::vector<float> values(512, 0.25f);
    const auto good = [&](quint32 count) {
        return IndexFileBytes().header(magic, 1, 512, count, 128).floats(centroids);
    };
    // Small vectors, so that the records span two blocks' worth of reading.
    const auto twoBlocksOfPairs = [](int badRecord) {
        IndexFileBytes file;
        file.header(magic, 1, 2, 30000, 128).floats(std::vector<float>(256, 0.5f));
        for (int i = 0; i < 30000; ++i)
            file.record(i, i == badRecord ? 128 : i % 128, {float(i), 1.0f});
        return file.bytes();
    };
    struct Case {
        const char* name;
        QByteArray bytes;
        QString cause;
    };
    const Case cases[] = {
        {"wrong magic", IndexFileBytes().header(0x50465650, 1, 512, 0, 128).floats(centroids).bytes(),
         "Corrupt vector index file: Invalid magic header."},
        {"empty file", QByteArray(), "Corrupt vector index file: Invalid magic header."},
        {"version 2", IndexFileBytes().header(magic, 2, 512, 0, 128).floats(centroids).bytes(),
         "Unsupported vector index version: 2"},
        {"header cut short", good(0).bytes().left(12), "Corrupt vector index file: the header is cut short."},
        {"other cluster count", IndexFileBytes().header(magic, 1, 512, 0, 64).floats(centroids).bytes(),
         "Corrupt vector index file: 64 clusters instead of 128."},
        {"centroids cut short", good(0).bytes().left(1000), "Corrupt vector index file: the centroids are cut short."},
        {"huge dimension", IndexFileBytes().header(magic, 1, 0xFFFFFFFF, 0, 128).bytes(),
         "Corrupt vector index file: the centroids are cut short."},
        {"more records promised than held", good(3).record(1, 0, values).record(2, 0, values).bytes(),
         "Corrupt vector index file: 3 records promised, 2 present."},
        {"last record cut short", good(2).record(1, 0, values).record(2, 0, values).bytes().chopped(1),
         "Corrupt vector index file: 2 records promised, 1 present."},
        {"cluster 128", good(2).record(1, 0, values).record(2, 128, values).bytes(),
         "Corrupt vector index file: record 1 has cluster 128, outside 0-127."},
        {"cluster -1", good(1).record(1, -1, values).bytes(),
         "Corrupt vector index file: record 0 has cluster -1, outside 0-127."},
        {"photo id repeated", good(3).record(5, 1, values).record(6, 2, values).record(5, 3, values).bytes(),
         "Corrupt vector index file: photo id 5 is in records 0 and 2."},
        {"damage in a later chunk", good(2001).bytes() + [&] {
             IndexFileBytes records;
             for (int i = 0; i < 2001; ++i)
                 records.record(i, i == 1500 ? 200 : i % 128, values);
             return records.bytes();
         }(),
         "Corrupt vector index file: record 1500 has cluster 200, outside 0-127."},
        {"damage while the next block is read", twoBlocksOfPairs(100),
         "Corrupt vector index file: record 100 has cluster 128, outside 0-127."},
        {"damage in the second block", twoBlocksOfPairs(29999),
         "Corrupt vector index file: record 29999 has cluster 128, outside 0-127."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("vector_index.pvi");
        writeAll(path, c.bytes);
        LogCapture log;
        LocalVectorIndexService index;
        try {
            test::waitFor(index.initialize(path));
            ADD_FAILURE() << "loaded";
        } catch (const StorageFailure& failure) {
            EXPECT_EQ(failure.message(), "Could not load vector index");
            EXPECT_EQ(errorText(failure.cause()), "AppFailure(null): " + c.cause + " ");
        }
        ASSERT_EQ(log.records().size(), 1u);
        EXPECT_EQ(log.records()[0].level, LogLevel::severe);
        EXPECT_EQ(log.records()[0].message, "Failed to load vector index from " + path);
        EXPECT_EQ(log.records()[0].error, "AppFailure(null): " + c.cause + " ");

        EXPECT_FALSE(index.isInitialized());
        const QString refused = notInitialized;
        EXPECT_EQ(failureText(index.add(1, std::vector<double>(512, 0.1))), refused);
        EXPECT_EQ(failureText(index.search(std::vector<double>(512, 0.1), 5)), refused);
        EXPECT_EQ(failureText(index.save()), refused);
        EXPECT_EQ(readAll(path), c.bytes);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"vector_index.pvi"});
    }
}

TEST_F(VectorIndexFile, AFileOfSeveralBlocksLoadsWholeAndSavesBackTheSame)
{
    // Another dimension keeps the file small while it still spans three blocks of 25,000.
    IndexFileBytes file;
    file.header(magic, 1, 3, 60001, 128).floats(std::vector<float>(384, -0.5f));
    for (int i = 0; i < 60001; ++i)
        file.record(qint64(i) * 3 - 7, (i * 37) % 128, {float(i), -1.0f, 0.25f * float(i % 5)});
    writeAll(path, file.bytes());

    test::waitFor(index.initialize(path));
    const auto ids = index.indexedPhotoIds();
    ASSERT_EQ(ids.size(), 60001u);
    EXPECT_EQ(ids[25000], 25000 * 3 - 7);
    EXPECT_EQ(ids.back(), 60000 * 3 - 7);
    EXPECT_EQ(failureText(index.add(1, std::vector<double>(512, 0.1))),
              "Invalid argument(s): Vector dimension mismatch: expected 3, got 512");
    test::waitFor(index.save());
    EXPECT_EQ(readAll(path), file.bytes());
}

TEST_F(VectorIndexFile, ALeftoverTemporaryFileIsTruncatedAndReused)
{
    fill(1, 3, 22);
    writeAll(path + ".tmp", QByteArray(3 << 20, 'x'));
    test::waitFor(index.save());
    EXPECT_EQ(QFileInfo(path).size(), headerAndCentroids + 3 * recordSize);
    EXPECT_FALSE(QFile::exists(path + ".tmp"));
}

TEST(VectorIndexFileLocation, FreshIndexWritesNothingUntilSavedAndSaveMakesTheFolders)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a/b/vector_index.pvi");
    LogCapture log;
    LocalVectorIndexService index;
    test::waitFor(index.initialize(path));
    EXPECT_TRUE(index.isInitialized());
    EXPECT_TRUE(log.contains("Initialized fresh vector index at " + path + " (dim=512, clusters=128)"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("a")));
    test::waitFor(index.save());
    EXPECT_EQ(QFileInfo(path).size(), 262164);
}

TEST_F(VectorIndexFile, AFailedSaveLeavesThePreviousFile)
{
    fill(1, 2, 23);
    test::waitFor(index.save());
    const QByteArray before = readAll(path);
    fill(3, 1, 24);
    QDir().mkpath(path + ".tmp"); // the temporary file cannot be opened
    const QString failure = failureText(index.save());
    EXPECT_TRUE(failure.startsWith("AppFailure(null): Could not open " + path + ".tmp for writing"))
        << failure.toStdString();
    EXPECT_EQ(readAll(path), before);
}

namespace {

// Keeps every worker of the global pool busy until release, so that disk work queued meanwhile
// cannot finish and its caller stays suspended.
class WorkerPoolHold {
public:
    WorkerPoolHold() : workers_(QThreadPool::globalInstance()->maxThreadCount())
    {
        for (int i = 0; i < workers_; ++i) {
            held_.push_back(QtConcurrent::run([this] {
                started_.release();
                gate_.acquire();
            }));
        }
        started_.acquire(workers_);
    }
    ~WorkerPoolHold() { release(); }

    void release()
    {
        gate_.release(workers_);
        workers_ = 0;
        for (auto& future : held_)
            future.waitForFinished();
        held_.clear();
    }

private:
    int workers_;
    QSemaphore started_;
    QSemaphore gate_;
    std::vector<QFuture<void>> held_;
};

} // namespace

TEST_F(VectorIndexFile, ChangesWaitForARunningSaveWhileSearchesDoNot)
{
    const auto vectors = fill(1, 3, 25);
    const std::vector<double> extra = RandomVectors(26).next();

    WorkerPoolHold hold;
    auto saving = index.save(); // suspended on the disk
    auto adding = index.add(99, extra);
    auto removing = index.remove(1);
    auto savingAgain = index.save();
    auto searching = index.search(vectors[1], 1);
    EXPECT_FALSE(saving.isReady());
    EXPECT_FALSE(adding.isReady());
    EXPECT_TRUE(searching.isReady());
    EXPECT_EQ(index.indexedPhotoIds(), (std::vector<qint64>{1, 2, 3}));

    hold.release();
    test::waitFor(std::move(saving));
    EXPECT_EQ(IndexFileBytes::u32At(readAll(path), 12), 3u); // the index as the save found it
    test::waitFor(std::move(adding));
    test::waitFor(std::move(removing));
    test::waitFor(std::move(savingAgain));
    EXPECT_EQ(index.indexedPhotoIds(), (std::vector<qint64>{99, 2, 3}));
    const QByteArray bytes = readAll(path);
    ASSERT_EQ(bytes.size(), headerAndCentroids + 3 * recordSize);
    EXPECT_EQ(IndexFileBytes::i64At(bytes, headerAndCentroids), 99);
}

namespace {

// The real disk operations, noted by name; a test can stop a save right before or right after
// one of them, as a crash would, have the rename refused, or have a sync fail.
class ScriptedFileOperations : public DurableFileOperations {
public:
    struct Stop {
        int call;
        bool afterIt;
    };
    struct Crash : std::runtime_error {
        Crash() : std::runtime_error("crashed") {}
    };

    QStringList calls;
    std::optional<Stop> stop;
    bool refuseRename = false;
    QString syncFailure;

    QString syncFile(const QString& path) override
    {
        return step("sync " + QFileInfo(path).fileName(), [&] {
            return syncFailure.isEmpty() ? DurableFileOperations::syncFile(path) : syncFailure;
        });
    }
    bool renameOver(const QString& source, const QString& target) override
    {
        return step(QString("rename %1 over %2").arg(QFileInfo(source).fileName(), QFileInfo(target).fileName()),
                    [&] { return !refuseRename && DurableFileOperations::renameOver(source, target); });
    }
    QString syncFolder(const QString& folder) override
    {
        return step("sync folder", [&] { return DurableFileOperations::syncFolder(folder); });
    }

private:
    template <typename Operation>
    std::invoke_result_t<Operation> step(const QString& name, Operation operation)
    {
        const int call = int(calls.size());
        calls << name;
        if (stop && stop->call == call && !stop->afterIt)
            throw Crash();
        auto result = operation();
        if (stop && stop->call == call && stop->afterIt)
            throw Crash();
        return result;
    }
};

const QStringList atomicSaveSteps = {"sync vector_index.pvi.tmp", "rename vector_index.pvi.tmp over vector_index.pvi",
                                     "sync folder"};

// An index in a temporary folder whose saves go through scripted disk operations.
struct ScriptedIndex {
    QTemporaryDir dir;
    QString path = dir.filePath("vector_index.pvi");
    std::shared_ptr<ScriptedFileOperations> files = std::make_shared<ScriptedFileOperations>();
    LocalVectorIndexService index{files};
    RandomVectors random{27};

    ScriptedIndex() { test::waitFor(index.initialize(path)); }

    void add(qint64 first, int n)
    {
        for (int i = 0; i < n; ++i)
            test::waitFor(index.add(first + i, random.next()));
    }

    std::vector<qint64> idsInFile() const
    {
        LocalVectorIndexService loaded;
        test::waitFor(loaded.initialize(path));
        return loaded.indexedPhotoIds();
    }
};

} // namespace

TEST(VectorIndexFileReplacement, ASaveStoppedBeforeOrAfterAnyStepLeavesTheOldOrTheNewFileWhole)
{
    for (int call = 0; call < int(atomicSaveSteps.size()); ++call) {
        for (const bool afterIt : {false, true}) {
            SCOPED_TRACE(QString("%1 %2").arg(afterIt ? "after" : "before", atomicSaveSteps[call]).toStdString());
            ScriptedIndex s;
            s.add(1, 3);
            test::waitFor(s.index.save());
            const QByteArray before = readAll(s.path);
            s.add(4, 2);
            s.files->calls.clear();
            s.files->stop = ScriptedFileOperations::Stop{call, afterIt};

            EXPECT_EQ(failureText(s.index.save()), "crashed");
            // The file was synced before the rename, and the folder after it.
            EXPECT_EQ(s.files->calls, atomicSaveSteps.mid(0, call + 1));
            const bool renamed = call > 1 || (call == 1 && afterIt);
            const std::vector<qint64> oldIds{1, 2, 3};
            const std::vector<qint64> newIds{1, 2, 3, 4, 5};
            EXPECT_EQ(s.idsInFile(), renamed ? newIds : oldIds);
            if (!renamed) {
                EXPECT_EQ(readAll(s.path), before);
            }
            EXPECT_TRUE(s.index.hasUnsavedChanges());

            // The next save finds whatever the stopped one left and completes.
            s.files->stop.reset();
            s.files->calls.clear();
            test::waitFor(s.index.save());
            EXPECT_EQ(s.files->calls, atomicSaveSteps);
            EXPECT_EQ(s.idsInFile(), newIds);
            EXPECT_EQ(QFileInfo(s.path).size(), headerAndCentroids + 5 * recordSize);
            EXPECT_FALSE(QFile::exists(s.path + ".tmp"));
            EXPECT_FALSE(s.index.hasUnsavedChanges());
        }
    }
}

TEST(VectorIndexFileReplacement, ARefusedRenameIsReplacedByASyncedCopy)
{
    ScriptedIndex s;
    s.add(1, 2);
    test::waitFor(s.index.save());
    s.add(3, 1);
    s.files->refuseRename = true;
    s.files->calls.clear();

    test::waitFor(s.index.save());
    EXPECT_EQ(s.files->calls, QStringList({"sync vector_index.pvi.tmp", "rename vector_index.pvi.tmp over vector_index.pvi",
                                           "sync vector_index.pvi", "sync folder"}));
    EXPECT_EQ(s.idsInFile(), (std::vector<qint64>{1, 2, 3}));
    EXPECT_FALSE(QFile::exists(s.path + ".tmp"));
}

TEST(VectorIndexFileReplacement, AFailedSyncFailsTheSaveBeforeTheFileIsReplaced)
{
    ScriptedIndex s;
    s.add(1, 2);
    test::waitFor(s.index.save());
    const QByteArray before = readAll(s.path);
    s.add(3, 1);
    s.files->syncFailure = "Input/output error";
    s.files->calls.clear();

    EXPECT_EQ(failureText(s.index.save()),
              "AppFailure(null): Could not sync " + s.path + ".tmp to the disk: Input/output error ");
    EXPECT_EQ(s.files->calls, QStringList{"sync vector_index.pvi.tmp"});
    EXPECT_EQ(readAll(s.path), before);
    EXPECT_TRUE(s.index.hasUnsavedChanges());
}
