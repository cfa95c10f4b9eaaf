// Measures the vector index against FAISS on the same random unit vectors (dimension 512) and
// prints one "name: value" line per figure.
//
//   flat_100k_*   single-query time of our exhaustive scan against IndexFlatIP, 100,000 vectors
//   ivf_1m_*      our clustered search against IndexIVFFlat (our 128 centroids and cluster
//                 assignment, nprobe 12), 1,000,000 vectors; queries are stored vectors plus noise
//                 (cosine about 0.95 to their source)
//   ivf_1m_recall_at_1  share of those queries whose source comes back first
//   bytes_per_vector    resident memory growth per stored vector while our index fills to 1M
//   save_1m_s, load_1m_s  save and load of the 1M-vector file; raw_read_1m_s reads the same file
//                 into one buffer of its size, taken as the index takes its blocks (huge pages),
//                 which leaves only what the loader does beyond reading
//
// Times are medians of single-query runs; FAISS runs on one thread, as our search does.

#include "core/errors/error.h"
#include "infrastructure/platform/large_page_memory.h"
#include "infrastructure/vector/dot_product_kernel.h"
#include "infrastructure/vector/local_vector_index_service.h"
#include "infrastructure/vector/seeded_random.h"
#include "infrastructure/vector/similarity_scan.h"
#include "infrastructure/vector/vector_index_file_format.h"
#include "infrastructure/vector/vector_slot_store.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QFile>
#include <QTemporaryDir>

#include <faiss/IndexFlat.h>
#include <faiss/IndexIVFFlat.h>
#include <faiss/invlists/InvertedLists.h>
#include <omp.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

using namespace kavren;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::size_t dimension = 512;
constexpr std::size_t flatCount = 100'000;
constexpr std::size_t ivfCount = 1'000'000;
constexpr int queryCount = 1000;
constexpr int timedFlatQueries = 100;
constexpr int topK = 5;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void print(const char* name, double value, int decimals = 3)
{
    std::printf("%s: %.*f\n", name, decimals, value);
    std::fflush(stdout);
}

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    statm.open(QIODevice::ReadOnly);
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

// Vector i of a stream is drawn from its own seed, so any vector can be made again on its own.
std::vector<float> unitVector(std::uint64_t stream, std::uint64_t i)
{
    SeededRandom random(stream * 0x100000000ULL + i);
    std::vector<float> v(dimension);
    double sum = 0;
    for (std::size_t j = 0; j < dimension; j += 2) {
        // Marsaglia's polar method: two normal values per accepted point.
        double x, y, s;
        do {
            x = 2 * random.nextUnit() - 1;
            y = 2 * random.nextUnit() - 1;
            s = x * x + y * y;
        } while (s >= 1 || s == 0);
        const double f = std::sqrt(-2 * std::log(s) / s);
        v[j] = float(x * f);
        v[j + 1] = float(y * f);
        sum += double(v[j]) * v[j] + double(v[j + 1]) * v[j + 1];
    }
    for (float& x : v)
        x = float(x / std::sqrt(sum));
    return v;
}

// A stored vector moved to a cosine of about 0.95 by Gaussian noise, then scaled to unit length.
std::vector<float> noisyCopy(const std::vector<float>& source, std::uint64_t seed)
{
    const double sigma = std::sqrt((1 / (0.95 * 0.95) - 1) / dimension);
    const std::vector<float> noise = unitVector(99, seed);
    std::vector<float> q(dimension);
    double sum = 0;
    for (std::size_t j = 0; j < dimension; ++j) {
        // A unit noise vector has components of about 1/√512; scale them to sigma each.
        q[j] = float(source[j] + sigma * std::sqrt(double(dimension)) * noise[j]);
        sum += double(q[j]) * q[j];
    }
    for (float& x : q)
        x = float(x / std::sqrt(sum));
    return q;
}

std::vector<double> widened(const std::vector<float>& v)
{
    return std::vector<double>(v.begin(), v.end());
}

template <typename T>
T run(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

QCoro::Task<> fill(LocalVectorIndexService& index, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        co_await index.add(qint64(i), widened(unitVector(1, i)));
}

struct Queries {
    std::vector<qint64> sources;
    std::vector<std::vector<float>> vectors;
};

Queries noisyQueries()
{
    Queries queries;
    for (int q = 0; q < queryCount; ++q) {
        const qint64 source = (qint64(q) * 7919) % qint64(ivfCount);
        queries.sources.push_back(source);
        queries.vectors.push_back(noisyCopy(unitVector(1, std::uint64_t(source)), std::uint64_t(q)));
    }
    return queries;
}

// Reads the saved file into an IndexIVFFlat with the same centroids and the same lists.
std::unique_ptr<faiss::IndexIVFFlat> faissFromFile(const QString& path, faiss::IndexFlatIP& quantizer)
{
    using Format = VectorIndexFileFormat;
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray head = file.read(Format::headerSize);
    const auto header = Format::decodeHeader(head.constData());
    std::vector<float> centroids(std::size_t(header.clusters) * header.dimension);
    file.read(reinterpret_cast<char*>(centroids.data()), qint64(centroids.size() * sizeof(float)));
    quantizer.add(header.clusters, centroids.data());
    auto ivf = std::make_unique<faiss::IndexIVFFlat>(&quantizer, header.dimension, header.clusters,
                                                     faiss::METRIC_INNER_PRODUCT);
    ivf->nprobe = 12;
    const qint64 recordsStart = file.pos();
    const std::size_t recordSize = Format::recordSize(header.dimension);
    const std::size_t chunkRecords = 10'000;
    std::vector<char> chunk(chunkRecords * recordSize);

    // First pass sizes the lists, so that they hold exactly their vectors.
    std::vector<std::size_t> listSizes(header.clusters);
    for (std::size_t done = 0; done < header.count;) {
        const std::size_t n = std::min<std::size_t>(chunkRecords, header.count - done);
        file.read(chunk.data(), qint64(n * recordSize));
        for (std::size_t r = 0; r < n; ++r)
            ++listSizes[Format::recordCluster(chunk.data() + r * recordSize)];
        done += n;
    }
    auto* lists = dynamic_cast<faiss::ArrayInvertedLists*>(ivf->invlists);
    for (std::size_t c = 0; c < header.clusters; ++c) {
        lists->codes[c].reserve(listSizes[c] * ivf->code_size);
        lists->ids[c].reserve(listSizes[c]);
    }

    file.seek(recordsStart);
    std::vector<float> values(chunkRecords * header.dimension);
    std::vector<faiss::Index::idx_t> ids(chunkRecords), assignment(chunkRecords);
    for (std::size_t done = 0; done < header.count;) {
        const std::size_t n = std::min<std::size_t>(chunkRecords, header.count - done);
        file.read(chunk.data(), qint64(n * recordSize));
        for (std::size_t r = 0; r < n; ++r) {
            const char* record = chunk.data() + r * recordSize;
            ids[r] = Format::recordPhotoId(record);
            assignment[r] = Format::recordCluster(record);
            Format::decodeFloats(Format::recordValues(record), header.dimension, values.data() + r * header.dimension);
        }
        ivf->add_core(faiss::Index::idx_t(n), values.data(), ids.data(), assignment.data());
        done += n;
    }
    ivf->ntotal = faiss::Index::idx_t(header.count);
    ivf->is_trained = true;
    return ivf;
}

// The whole file read into one buffer of its size, taken the way the index takes its blocks, so
// that the two differ only in what the loader does beyond reading.
double rawReadSeconds(const QString& path)
{
    const auto start = Clock::now();
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const qint64 size = file.size();
    const std::unique_ptr<char, void (*)(void*)> buffer(
        static_cast<char*>(LargePageMemory::allocate(std::size_t(size))), LargePageMemory::release);
    constexpr qint64 piece = 64 << 20;
    for (qint64 done = 0; done < size;) {
        const qint64 got = file.read(buffer.get() + done, std::min(piece, size - done));
        if (got <= 0)
            break;
        done += got;
    }
    return secondsSince(start);
}

void clusteredFigures(const QString& path)
{
    auto index = std::make_unique<LocalVectorIndexService>();
    run(index->initialize(path));

    const qint64 residentBefore = residentBytes();
    run(fill(*index, ivfCount));
    print("bytes_per_vector", double(residentBytes() - residentBefore) / double(ivfCount), 1);

    auto start = Clock::now();
    run(index->save());
    const double save = secondsSince(start);

    const Queries queries = noisyQueries();
    {
        faiss::IndexFlatIP quantizer(dimension);
        const auto ivf = faissFromFile(path, quantizer);
        std::vector<double> ours, theirs;
        int found = 0;
        float distances[topK];
        faiss::Index::idx_t labels[topK];
        // In turns, so that both meet the same disturbances.
        for (int q = 0; q < queryCount; ++q) {
            const std::vector<double> query = widened(queries.vectors[q]);
            start = Clock::now();
            const auto hits = run(index->search(query, topK));
            ours.push_back(secondsSince(start) * 1e3);
            found += !hits.empty() && hits[0].photoId == queries.sources[q];
            start = Clock::now();
            ivf->search(1, queries.vectors[q].data(), topK, distances, labels);
            theirs.push_back(secondsSince(start) * 1e3);
        }
        print("ivf_1m_ms_ours", median(ours));
        print("ivf_1m_ms_faiss", median(theirs));
        print("ivf_1m_ratio", median(ours) / median(theirs));
        print("ivf_1m_recall_at_1", double(found) / queryCount);
    }

    print("save_1m_s", save);
    // Best of three, in turns and each right after 2 GB were freed, so that both find memory in
    // the same state: on a shared machine a single run says little.
    double load = 1e9, raw = 1e9;
    for (int round = 0; round < 3; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            run(index->clear());
            if ((round + turn) % 2 == 0) {
                start = Clock::now();
                run(index->load());
                load = std::min(load, secondsSince(start));
                const auto check = run(index->search(widened(queries.vectors[0]), 1));
                if (check.empty() || check[0].photoId != queries.sources[0])
                    std::fprintf(stderr, "the reloaded index answers differently\n");
            } else {
                raw = std::min(raw, rawReadSeconds(path));
            }
        }
    }
    print("load_1m_s", load);
    print("raw_read_1m_s", raw);
    print("load_ratio", load / raw);
}

void flatFigures()
{
    VectorSlotStore store(dimension);
    faiss::IndexFlatIP flat(dimension);
    for (std::size_t i = 0; i < flatCount; ++i) {
        const std::vector<float> v = unitVector(2, i);
        const auto slot = store.append(qint64(i), 0);
        std::copy(v.begin(), v.end(), store.vectorAt(slot));
        flat.add(1, v.data());
    }
    std::vector<double> ours, theirs;
    int agree = 0;
    float distances[topK];
    faiss::Index::idx_t labels[topK];
    for (int q = 0; q < timedFlatQueries; ++q) {
        const std::vector<float> query = unitVector(3, std::uint64_t(q));
        auto start = Clock::now();
        const auto hits = SimilarityScan::exact(store, query, topK);
        ours.push_back(secondsSince(start) * 1e3);
        start = Clock::now();
        flat.search(1, query.data(), topK, distances, labels);
        theirs.push_back(secondsSince(start) * 1e3);
        agree += hits[0].photoId == labels[0];
    }
    if (agree < timedFlatQueries * 9 / 10)
        std::fprintf(stderr, "exhaustive search and IndexFlatIP disagree on %d queries\n", timedFlatQueries - agree);
    print("flat_100k_ms_ours", median(ours));
    print("flat_100k_ms_faiss", median(theirs));
    print("flat_100k_ratio", median(ours) / median(theirs));
}

const char* kernelName()
{
    switch (DotProductKernel::best().level()) {
    case DotProductKernel::Level::avx512: return "avx512";
    case DotProductKernel::Level::avx2: return "avx2";
    default: return "scalar";
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    omp_set_num_threads(1);
    QTemporaryDir dir;
    std::printf("dot_kernel: %s\n", kernelName());
    try {
        // The 1M index goes first, so that memory freed by other phases cannot hide its growth.
        clusteredFigures(dir.filePath(QStringLiteral("vector_index.pvi")));
        flatFigures();
    } catch (...) {
        std::fprintf(stderr, "benchmark failed: %s\n", qPrintable(errorText(std::current_exception())));
        return 1;
    }
    return 0;
}
