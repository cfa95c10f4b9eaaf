/*
 * Keeps photo vectors in numbered slots, lists each slot under one cluster, and answers similarity
 * queries from the two. The slot store and the cluster lists must agree at all times, so code that
 * appends, moves or erases a slot changes both. Changes, saves and loads first take a turn from
 * one queue and hold it until their coroutine ends, while a search takes none. A change counter,
 * compared with its value at the last save or load, tells whether the file is behind. initialize
 * or load has to succeed before vectors can be added, removed, searched or saved.
 */
#include "infrastructure/vector/local_vector_index_service.h"

#include "core/errors/app_failure.h"
#include "core/errors/exceptions.h"
#include "core/logging/app_logger.h"
#include "infrastructure/platform/durable_file_operations.h"
#include "infrastructure/platform/large_page_memory.h"
#include "infrastructure/vector/dot_product_kernel.h"
#include "infrastructure/vector/similarity_scan.h"
#include "infrastructure/vector/vector_index_file_reader.h"
#include "infrastructure/vector/vector_index_file_writer.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <array>
#include <cmath>

namespace kavren {

using namespace vector_index;

namespace {

const QString tag = QStringLiteral("VectorIndex");

} // namespace

LocalVectorIndexService::LocalVectorIndexService() : LocalVectorIndexService(std::make_shared<DurableFileOperations>())
{
}

LocalVectorIndexService::LocalVectorIndexService(std::shared_ptr<DurableFileOperations> files)
    : store_(defaultDimension), centroids_(defaultDimension), files_(std::move(files))
{
}

// The offsets count floats, not bytes, and nothing is checked: the caller makes sure both arrays
// reach offset + length.
double LocalVectorIndexService::dotProduct(const float* a, std::size_t aOffset, const float* b,
                                           std::size_t bOffset, std::size_t length)
{
    return DotProductKernel::dot(a + aOffset, b + bOffset, length);
}

void LocalVectorIndexService::requireInitialized() const
{
    if (!isInitialized_)
        throw StorageFailure(QStringLiteral("LocalVectorIndexService is not initialized."));
}

// Keeps the dimension and the centroids, so vectors added afterwards are clustered as before.
void LocalVectorIndexService::clearContents()
{
    store_.reset(store_.dimension());
    lists_.clear();
}

QCoro::Task<> LocalVectorIndexService::initialize(QString indexPath)
{
    const auto turn = co_await turns_.lock();
    indexPath_ = indexPath;
    // False until the outcome is known, so a search that runs while the file is being read is
    // refused instead of seeing part of it.
    isInitialized_ = false;
    store_.reset(defaultDimension);
    lists_.clear();
    // Generated even when a file exists; loadFile then replaces them with the file's own, to which
    // the stored cluster numbers refer.
    centroids_.generate(defaultDimension);
    if (QFile::exists(indexPath)) {
        co_await loadFile();
        co_return;
    }
    isInitialized_ = true;
    savedChanges_ = changes_; // an empty index and no file hold the same
    AppLogger::info(QStringLiteral("Initialized fresh vector index at %1 (dim=%2, clusters=%3)")
                        .arg(indexPath)
                        .arg(store_.dimension())
                        .arg(numClusters),
                    tag);
}

QCoro::Task<> LocalVectorIndexService::load()
{
    const auto turn = co_await turns_.lock();
    co_await loadFile();
}

// Takes no turn itself: initialize already holds one when it gets here, and load takes one first.
QCoro::Task<> LocalVectorIndexService::loadFile()
{
    if (!indexPath_)
        throw StorageFailure(QStringLiteral("Index path not configured for load."));
    const QString path = *indexPath_;
    // Without a file the contents in memory stay as they are and the index merely counts as
    // initialised.
    if (!QFile::exists(path)) {
        isInitialized_ = true;
        co_return;
    }
    isInitialized_ = false;
    // Emptied before the first read, so a file with an unreadable head leaves no old vectors
    // behind the failure.
    clearContents();
    VectorIndexFileReader reader(path);
    try {
        co_await reader.readHead();
        // The head comes first because the dimension fixes the slot size, and the count the space
        // reserved, before any record can be placed.
        store_.reset(reader.dimension());
        centroids_.assign(reader.centroids(), reader.dimension());
        store_.reserve(reader.count());
        co_await loadRecords(reader);
    } catch (...) {
        const auto error = std::current_exception();
        AppLogger::severe(QStringLiteral("Failed to load vector index from %1").arg(path), error,
                          stackTraceOf(error), tag);
        // isInitialized_ is still false here, so what was read up to the failure cannot be
        // searched, extended or saved over the file.
        throw StorageFailure(QStringLiteral("Could not load vector index"), error, stackTraceOf(error));
    }
    isInitialized_ = true;
    savedChanges_ = changes_;
    AppLogger::info(QStringLiteral("Loaded %1 vectors from %2").arg(store_.count()).arg(path), tag);
}

QCoro::Task<> LocalVectorIndexService::loadRecords(VectorIndexFileReader& reader)
{
    // The blocks the file needs get their memory on another thread while the records are read,
    // so that the page faults of a fresh index cost no reading time.
    std::vector<std::pair<float*, std::size_t>> blocks;
    // The last block may be short: a count of two blocks and 5 records gives two full blocks and
    // one of 5 slots. The pointers are collected here so that the worker gets plain addresses and
    // never touches store_.
    for (std::size_t first = 0; first < reader.count(); first += blockSize) {
        const std::size_t slots = std::min(blockSize, reader.count() - first);
        blocks.emplace_back(store_.valuesFrom(Slot(first), slots), slots * store_.dimension() * sizeof(float));
    }
    const QFuture<void> committing = QtConcurrent::run([blocks] {
        for (const auto& [data, bytes] : blocks)
            LargePageMemory::commit(data, bytes);
    });
    // The exception is kept and thrown again later because C++ allows no co_await inside a catch
    // handler, and the worker has to be awaited on this path too.
    std::exception_ptr failure;
    try {
        co_await readRecords(reader);
    } catch (...) {
        failure = std::current_exception();
    }
    co_await committing; // it works on the blocks, which must outlive it
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> LocalVectorIndexService::readRecords(VectorIndexFileReader& reader)
{
    // A worker reads the records a block's worth at a time and puts their vectors straight into
    // the block; while it reads one run, the run before is filed here. The two runs' ids and
    // clusters take turns in two arrays.
    struct Run {
        std::vector<qint64> photoIds;
        std::vector<qint32> clusters;
        std::size_t size = 0;
    };
    std::array<Run, 2> runs;
    for (Run& run : runs) {
        run.photoIds.resize(std::min(reader.count(), blockSize));
        run.clusters.resize(std::min(reader.count(), blockSize));
    }
    std::size_t nextSlot = 0;
    auto startReading = [&](Run& run) {
        // A run never crosses a block boundary, since its vectors are written through one pointer
        // and must lie side by side. It also never exceeds the arrays above, which hold the
        // smaller of the file's count and one block.
        run.size = std::min(reader.unrequested(), blockSize - nextSlot % blockSize);
        float* vectors = store_.valuesFrom(Slot(nextSlot), run.size);
        nextSlot += run.size;
        return reader.readRecords(run.size, {vectors, run.photoIds.data(), run.clusters.data()});
    };

    std::optional<QCoro::Task<>> reading;
    if (reader.unrequested() > 0)
        reading.emplace(startReading(runs[0]));
    for (int turn = 0; reading; turn = 1 - turn) {
        // No other read is under way at this point, so a read failure can leave the loop directly.
        co_await std::move(*reading);
        reading.reset();
        // The next read starts before this run is filed so that the two overlap. It gets the other
        // run's arrays, as this run's ids and clusters are still needed below.
        if (reader.unrequested() > 0)
            reading.emplace(startReading(runs[1 - turn]));
        std::exception_ptr failure;
        try {
            fileRecords(runs[turn].photoIds.data(), runs[turn].clusters.data(), runs[turn].size);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            // The worker still writes into the reader's buffer and into the blocks: wait for it
            // before anything is unwound. The first failure is the one reported.
            if (reading) {
                // Sits outside the catch above, where co_await would not compile. A second failure
                // from this read is dropped in favour of the one already held.
                try {
                    co_await std::move(*reading);
                } catch (...) {
                }
            }
            std::rethrow_exception(failure);
        }
    }
}

void LocalVectorIndexService::fileRecords(const qint64* photoIds, const qint32* clusters, std::size_t records)
{
    for (std::size_t r = 0; r < records; ++r) {
        // Runs are filed in file order into a store that began empty, so the next free slot is
        // also the record's number, and the slot its vector was already read into.
        const std::size_t recordNumber = store_.count();
        // Checked before the number picks a list: with 128 clusters, 127 passes while 128 and −1
        // are refused.
        if (clusters[r] < 0 || clusters[r] >= numClusters) {
            throw StorageFailure(QStringLiteral("Corrupt vector index file: record %1 has cluster %2, outside 0-%3.")
                                     .arg(recordNumber)
                                     .arg(clusters[r])
                                     .arg(numClusters - 1));
        }
        // Our saves never repeat a photo id; a file that does is damaged, like one with a
        // cluster out of range, and taking it as it is would give a photo two slots.
        if (const auto earlier = store_.slotOf(photoIds[r])) {
            throw StorageFailure(QStringLiteral("Corrupt vector index file: photo id %1 is in records %2 and %3.")
                                     .arg(photoIds[r])
                                     .arg(*earlier)
                                     .arg(recordNumber));
        }
        lists_.file(clusters[r], store_.append(photoIds[r], clusters[r]));
    }
}

QCoro::Task<> LocalVectorIndexService::save()
{
    const auto turn = co_await turns_.lock();
    requireInitialized();
    if (!indexPath_)
        throw StorageFailure(QStringLiteral("Index path not configured for save."));
    const QString path = *indexPath_;
    const QString temporaryPath = path + QStringLiteral(".tmp");
    // The temporary file goes into the same folder as the final one, so the folder has to exist
    // before the writer starts.
    QDir().mkpath(QFileInfo(path).absolutePath());

    const std::size_t count = store_.count();
    // Noted with the contents about to be written, and recorded as saved only after the
    // replacement succeeded. A save that throws on the way leaves the index marked as changed.
    const quint64 changes = changes_;
    VectorIndexFileWriter writer(temporaryPath, store_.dimension(), files_);
    co_await writer.writeHead(count, centroids_.values());
    for (Slot slot = 0; slot < count; ++slot) {
        // append reports when its buffer should go to disk; awaiting the write there keeps the
        // whole index from being buffered at once.
        if (writer.append(store_.photoIdAt(slot), store_.clusterAt(slot), store_.vectorAt(slot)))
            co_await writer.writeBuffered();
    }
    co_await writer.finish();
    co_await writer.replace(path);
    savedChanges_ = changes;

    const double megabytes = double(QFileInfo(path).size()) / 1048576.0;
    AppLogger::info(QStringLiteral("Saved %1 vectors to %2 (%3 MB)").arg(count).arg(path).arg(megabytes, 0, 'f', 1),
                    tag);
}

QCoro::Task<> LocalVectorIndexService::clear()
{
    const auto turn = co_await turns_.lock();
    // Clearing an empty index changes nothing, so it does not ask for a new save.
    if (store_.count() > 0)
        ++changes_;
    clearContents();
}

QCoro::Task<> LocalVectorIndexService::add(qint64 photoId, std::vector<double> vector)
{
    const auto turn = co_await turns_.lock();
    // Checked after the turn is granted, so an add that queued behind a load is judged by how that
    // load ended.
    requireInitialized();
    storeVector(photoId, vector);
}

QCoro::Task<> LocalVectorIndexService::update(qint64 photoId, std::vector<double> vector)
{
    // The same thing: an id with a slot gets its vector replaced, one without gets a slot.
    co_await add(photoId, std::move(vector));
}

void LocalVectorIndexService::storeVector(qint64 photoId, const std::vector<double>& vector)
{
    ++changes_;
    const auto slot = store_.slotOf(photoId);
    if (!slot) {
        insertSingle(photoId, vector);
        return;
    }
    // The size is checked before the slot is written, so a vector of the wrong length throws and
    // leaves the old one whole.
    const std::vector<float> values = checkedCopy(vector);
    std::copy(values.begin(), values.end(), store_.vectorAt(*slot));
    refile(*slot, centroids_.nearest(store_.vectorAt(*slot)));
}

void LocalVectorIndexService::insertSingle(qint64 photoId, const std::vector<double>& vector)
{
    // Checked before append, so a refused vector leaves no slot without values.
    const std::vector<float> values = checkedCopy(vector);
    const int cluster = centroids_.nearest(values.data());
    const Slot slot = store_.append(photoId, cluster);
    std::copy(values.begin(), values.end(), store_.vectorAt(slot));
    lists_.file(cluster, slot);
}

std::vector<float> LocalVectorIndexService::checkedCopy(const std::vector<double>& vector) const
{
    if (vector.size() != store_.dimension()) {
        throw ArgumentError(QStringLiteral("Vector dimension mismatch: expected %1, got %2")
                                .arg(store_.dimension())
                                .arg(vector.size()));
    }
    // Narrowed to 32-bit floats, so vectorOf may return slightly different numbers: 0.1 comes back
    // as about 0.1000000015.
    return std::vector<float>(vector.begin(), vector.end());
}

// The list and the store's cluster number change together, because a later unfile finds the list
// through clusterAt.
void LocalVectorIndexService::refile(Slot slot, int cluster)
{
    const int current = store_.clusterAt(slot);
    if (cluster == current)
        return;
    lists_.unfile(current, slot);
    lists_.file(cluster, slot);
    store_.setCluster(slot, cluster);
}

QCoro::Task<> LocalVectorIndexService::remove(qint64 photoId)
{
    const auto turn = co_await turns_.lock();
    requireInitialized();
    const auto slot = store_.slotOf(photoId);
    // An unknown id is no error and does not count as a change.
    if (!slot)
        co_return;
    ++changes_;
    const auto last = static_cast<Slot>(store_.count() - 1);
    lists_.unfile(store_.clusterAt(*slot), *slot);
    // Erasing fills the gap with the last slot, so slots stay numbered without holes. Removing
    // slot 3 of 10 turns slot 9 into slot 3, and its list entry has to follow. This is done before
    // erase, while clusterAt(last) can still be asked.
    if (*slot != last) {
        const int movedCluster = store_.clusterAt(last);
        lists_.unfile(movedCluster, last);
        lists_.file(movedCluster, *slot);
    }
    store_.erase(*slot);
}

// Gives an empty vector for an id that has no slot.
std::vector<double> LocalVectorIndexService::vectorOf(qint64 photoId) const
{
    const auto slot = store_.slotOf(photoId);
    if (!slot)
        return {};
    const float* values = store_.vectorAt(*slot);
    return std::vector<double>(values, values + store_.dimension());
}

// Contains no co_await, so once started it runs through without letting a change in between. An
// empty index answers before the query's size is looked at.
QCoro::Task<std::vector<VectorSearchResult>> LocalVectorIndexService::search(std::vector<double> query, int topK)
{
    requireInitialized();
    if (store_.count() == 0)
        co_return {};
    if (query.size() != store_.dimension()) {
        throw ArgumentError(QStringLiteral("Query dimension mismatch: expected %1, got %2")
                                .arg(store_.dimension())
                                .arg(query.size()));
    }
    std::vector<float> normalized(query.begin(), query.end());
    const double norm = std::sqrt(DotProductKernel::dot(normalized.data(), normalized.data(), normalized.size()));
    // Scales the query to unit length: (3, 4) has norm 5 and becomes (0.6, 0.8). A zero query is
    // left alone to avoid dividing by 0, and a norm within 0.0001 of 1 is taken as it is. Stored
    // vectors are not scaled, so the score is a cosine only if they were added at unit length.
    if (norm > 0 && std::abs(norm - 1.0) > 1e-4) {
        for (float& value : normalized)
            value = static_cast<float>(value / norm);
    }
    if (store_.count() >= exhaustiveSearchLimit)
        co_return SimilarityScan::clustered(store_, lists_, centroids_, normalized, nProbe, topK);
    co_return SimilarityScan::exact(store_, normalized, topK);
}

} // namespace kavren
