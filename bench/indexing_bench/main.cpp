// Indexes a generated archive of camera-sized JPEGs with the test model, one photo at a time and
// with the photos worked on together, and compares the runs with decoding the same files alone, by
// the program and by libjpeg-turbo's own decoder; tells what the verification copies cost (a run
// together without them, their size, and making them afterwards for a library indexed without); does the same on a smaller archive with a model
// of CLIP ViT-B/32's cost, with the processor time used over the run; reports the resident memory
// once a run has ended, and the peak while 50-megapixel photos are indexed with several workers;
// measures the longest stall of the event loop during indexing and the discovery of a large tree
// against `find`.
//
// Usage: indexing_bench [photos|cost-model|large-photos|discovery] runs one section alone (all
// without an argument), e.g. the cost model under `taskset -c 0` for the rate on one core.

#include "bench_archive.h"
#include "find_timing.h"
#include "process_cpu_time.h"
#include "resident_memory.h"
#include "timed_services.h"
#include "turbojpeg_decoder.h"

#include "core/utils/app_paths.h"
#include "core/utils/file_contents.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/image/image_codec.h"
#include "infrastructure/image/image_preprocessor.h"
#include "infrastructure/image/image_resizer.h"
#include "infrastructure/image/thumbnail_generator.h"
#include "infrastructure/indexer/library_indexer.h"
#include "infrastructure/platform/local_time_zone.h"
#include "infrastructure/platform/process_memory.h"
#include "infrastructure/repositories/sqlite_library_repository.h"
#include "infrastructure/scanner/directory_scanner.h"
#include "infrastructure/scanner/file_identity.h"

#include <QCoro/QCoroTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

using namespace kavren;
using namespace kavren::bench;
using namespace std::chrono_literals;

namespace {

constexpr int photoCount = 300;
// The model of real cost takes a few tenths of a second a photo: a smaller archive does.
constexpr int costModelPhotoCount = 60;
constexpr int photoWidth = 4000;
constexpr int photoHeight = 3000;
constexpr int discoveryFiles = 100000;
// A 50-megapixel camera's photos, a few of them for each number of workers tried.
constexpr int largePhotoCount = 8;
constexpr int largePhotoWidth = 8660;
constexpr int largePhotoHeight = 5774;
constexpr int largePhotoWorkers[] = {1, 2, 4, 8};
// Room for two of them decoding at once: the peak must stay within it however many workers there are.
constexpr qint64 largePhotoBudget = qint64(640) << 20;

void print(const char* name, double value) { std::printf("%s: %.3f\n", name, value); }
double seconds(qint64 ns) { return static_cast<double>(ns) / 1e9; }

// The longest time between two turns of the event loop, seen by a timer that asks for a turn every 5 ms.
class LoopGapMeter {
public:
    // The timer follows its owner to the owner's thread.
    explicit LoopGapMeter(QObject* owner = nullptr) : timer_(owner)
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { longestMs_ = std::max(longestMs_, since_.restart()); });
    }
    void start()
    {
        since_.start();
        timer_.start();
    }
    void stop() { timer_.stop(); }
    qint64 longestMs() const { return longestMs_; }

private:
    QTimer timer_;
    QElapsedTimer since_;
    qint64 longestMs_ = 0;
};

// The same meter on an idle thread of its own, run alongside: the gaps it sees are waits for a
// processor, so they tell how much of the main loop's longest gap the machine caused.
class ControlLoop {
public:
    ControlLoop()
    {
        thread_.start();
        meter_->moveToThread(&thread_);
    }
    ~ControlLoop()
    {
        thread_.quit();
        thread_.wait(); // before the meter goes: its timer lives on that thread
    }
    ControlLoop(const ControlLoop&) = delete;
    ControlLoop& operator=(const ControlLoop&) = delete;

    void start() { QMetaObject::invokeMethod(meter_.get(), [this] { meter_->meter.start(); }, Qt::BlockingQueuedConnection); }
    void stop() { QMetaObject::invokeMethod(meter_.get(), [this] { meter_->meter.stop(); }, Qt::BlockingQueuedConnection); }
    qint64 longestMs() const { return meter_->meter.longestMs(); }

private:
    // Lives on the control thread, together with its timer.
    struct Meter : QObject {
        LoopGapMeter meter{this};
    };
    std::unique_ptr<Meter> meter_ = std::make_unique<Meter>();
    QThread thread_;
};

// A fresh data folder for one indexing experiment, with the stores and services on it.
struct IndexingSetup {
    explicit IndexingSetup(const QString& dataHome, const QString& model = QStringLiteral(KAVREN_TEST_MODEL))
    {
        qputenv("XDG_DATA_HOME", dataHome.toUtf8());
        QCoro::waitFor(database.init());
        QCoro::waitFor(index.initialize(AppPaths::vectorIndexPath()));
        QCoro::waitFor(embedding.initialize(model, std::nullopt));
    }

    AppDatabase database;
    SqliteLibraryRepository libraries{database};
    TimedPhotoRepository photos{database};
    ThumbnailGenerator thumbnails{AppPaths::thumbnailFolder(), PreprocessConfig{}};
    TimedEmbeddingService embedding;
    TimedVectorIndex index;
    LibraryIndexer indexer{50, embedding, libraries, photos, thumbnails, index};
};

struct DecodeFigures {
    qint64 decodeNs = 0;
    qint64 referenceNs = 0; // libjpeg-turbo's own decoder, reading the same files
    qint64 thumbnailNs = 0;
    qint64 tensorNs = 0;
};

// Reads and decodes every file, then makes its thumbnail and tensor the way the thumbnail generator does,
// timing each step apart.
DecodeFigures decodeAlone(const QStringList& paths)
{
    DecodeFigures figures;
    const ImagePreprocessor preprocessor;
    for (const QString& path : paths) {
        std::optional<DecodedImage> decoded;
        {
            Stopwatch watch(figures.decodeNs);
            decoded = ImageCodec::decode(readFileContents(path));
        }
        if (!decoded)
            qFatal("cannot decode %s", qPrintable(path));
        {
            Stopwatch watch(figures.thumbnailNs);
            ImageCodec::encodeJpeg(ImageResizer::resizeToWidth(*decoded, 256), 85);
        }
        {
            Stopwatch watch(figures.tensorNs);
            preprocessor.preprocessImage(*decoded);
        }
    }
    TurboJpegDecoder reference;
    for (const QString& path : paths) {
        Stopwatch watch(figures.referenceNs);
        reference.decode(readFileContents(path));
    }
    return figures;
}

QCoro::Task<qint64> hashAlone(QStringList paths)
{
    qint64 ns = 0;
    for (const QString& path : paths) {
        Stopwatch watch(ns);
        co_await FileIdentity::computeFileHash(path);
    }
    co_return ns;
}

QCoro::Task<qint64> scanNs(QString root)
{
    DirectoryScanner scanner;
    QElapsedTimer timer;
    timer.start();
    int files = 0;
    auto stream = scanner.scanDirectory(root, [] { return false; });
    for (auto it = co_await stream.begin(); it != stream.end(); co_await ++it)
        ++files;
    if (files != discoveryFiles)
        qFatal("scan found %d files", files);
    co_return timer.nsecsElapsed();
}

// Time from the start of a run until its discovery worker has merged the whole tree; the run is then cancelled.
QCoro::Task<qint64> discoveryNs(IndexingSetup& setup, QString root)
{
    co_await setup.libraries.addLibraryRoot(root);
    // The discovery of a folder ends with a progress event, sent once its last rows are merged.
    bool merged = false;
    const QMetaObject::Connection listener =
        QObject::connect(&setup.indexer, &LibraryIndexer::progress, [&](const IndexingProgress& progress) {
            if (progress.total == discoveryFiles)
                merged = true;
        });
    QElapsedTimer timer;
    timer.start();
    QCoro::Task<> run = setup.indexer.startScanAndIndex();
    while (!merged)
        co_await QCoro::sleepFor(1ms);
    const qint64 ns = timer.nsecsElapsed();
    QObject::disconnect(listener);
    setup.indexer.cancel();
    co_await run;
    const PhotoStats stats = co_await setup.photos.getPhotoStats();
    if (stats.total != discoveryFiles)
        qFatal("discovery merged %d files", stats.total);
    co_return ns;
}

struct RunFigures {
    qint64 totalNs = 0;
    qint64 copyBytes = 0;   // the verification copies in the data folder after the run
    qint64 backfillNs = 0;  // making them afterwards, when the run made none
    qint64 databaseNs = 0;
    qint64 inferenceNs = 0; // waits for the model thread included when photos are worked on together
    qint64 vectorNs = 0;
    double cpuSeconds = 0; // user and system time of the whole process over the run
    double residentAfterMb = 0;
    double peakResidentMb = 0;
};

// How a run is set up beside its archive and model: the photos worked on at once and the memory
// budget of their decodes (the indexer's own choice when absent), and the meters that watch the
// event loop meanwhile, when given.
struct RunOptions {
    std::optional<int> concurrency = std::nullopt;
    std::optional<qint64> memoryBudget = std::nullopt;
    // Whether the run makes verification copies (as the program does), or leaves them to be made
    // for the whole library afterwards, timed.
    bool copies = true;
    LoopGapMeter* gaps = nullptr;
    ControlLoop* control = nullptr;
};

// One indexing run over the archive at root in a fresh data folder.
RunFigures indexArchive(const QString& dataHome, const QString& root, int count, const QString& model,
                        const RunOptions& options)
{
    RunFigures figures;
    IndexingSetup setup(dataHome, model);
    if (options.copies)
        setup.thumbnails.setCopyFolder(AppPaths::verificationCopyFolder());
    if (options.concurrency)
        setup.indexer.setConcurrency(*options.concurrency);
    if (options.memoryBudget)
        setup.indexer.setMemoryBudget(*options.memoryBudget);
    LoopGapMeter* gaps = options.gaps;
    ControlLoop* control = options.control;
    QCoro::waitFor(setup.libraries.addLibraryRoot(root));
    if (gaps) {
        gaps->start();
        control->start();
    }
    resetPeakResident();
    const double cpuBefore = processCpuSeconds();
    QElapsedTimer timer;
    timer.start();
    QCoro::waitFor(setup.indexer.startScanAndIndex());
    figures.totalNs = timer.nsecsElapsed();
    figures.cpuSeconds = processCpuSeconds() - cpuBefore;
    figures.peakResidentMb = peakResidentMegabytes();
    figures.residentAfterMb = residentMegabytes();
    if (gaps) {
        gaps->stop();
        control->stop();
    }
    const PhotoStats stats = QCoro::waitFor(setup.photos.getPhotoStats());
    if (stats.indexed != count || setup.index.indexedPhotoIds().size() != std::size_t(count))
        qFatal("indexed %d photos, %zu vectors", stats.indexed, setup.index.indexedPhotoIds().size());
    if (!options.copies) {
        setup.thumbnails.setCopyFolder(AppPaths::verificationCopyFolder());
        QElapsedTimer backfill;
        backfill.start();
        QCoro::waitFor(setup.indexer.makeMissingCopies());
        figures.backfillNs = backfill.nsecsElapsed();
    }
    for (const QFileInfo& copy : QDir(AppPaths::verificationCopyFolder()).entryInfoList(QDir::Files))
        figures.copyBytes += copy.size();
    figures.databaseNs = setup.photos.ns;
    figures.inferenceNs = setup.embedding.ns;
    figures.vectorNs = setup.index.ns;
    return figures;
}

qint64 minimumOf(int times, const std::function<qint64()>& measure)
{
    qint64 best = std::numeric_limits<qint64>::max();
    for (int i = 0; i < times; ++i)
        best = std::min(best, measure());
    return best;
}

// The test model on the 12-megapixel archive, against decoding the same files alone.
void benchPhotos(QTemporaryDir& work, int workers)
{
    const QString photosRoot = work.filePath(QStringLiteral("archive"));
    const QStringList photos = writePhotoArchive(photosRoot, photoCount, photoWidth, photoHeight);
    // The new files go to disk now, not in the middle of a measurement.
    QProcess::execute(QStringLiteral("sync"), {});

    const DecodeFigures alone = decodeAlone(photos);
    const qint64 hashNs = QCoro::waitFor(hashAlone(photos));

    LoopGapMeter photoGaps;
    ControlLoop photoControl;
    const QString testModel = QStringLiteral(KAVREN_TEST_MODEL);
    const RunFigures single = indexArchive(work.filePath(QStringLiteral("data_single")), photosRoot, photoCount,
                                           testModel, {.concurrency = 1});
    const RunFigures together = indexArchive(work.filePath(QStringLiteral("data_photos")), photosRoot, photoCount,
                                             testModel, {.gaps = &photoGaps, .control = &photoControl});
    const RunFigures withoutCopies = indexArchive(work.filePath(QStringLiteral("data_no_copies")), photosRoot,
                                                  photoCount, testModel, {.copies = false});

    const double total = seconds(single.totalNs);
    const double totalTogether = seconds(together.totalNs);
    print("photos", photoCount);
    print("photo_megapixels", photoWidth * photoHeight / 1e6);
    print("photos_per_second_one_at_a_time", photoCount / total);
    print("photos_per_second", photoCount / totalTogether);
    print("together_over_one_at_a_time", total / totalTogether);
    print("decode_only_s", seconds(alone.decodeNs));
    print("total_s", total);
    print("total_together_s", totalTogether);
    print("total_over_decode", total / seconds(alone.decodeNs));
    print("turbojpeg_decode_s", seconds(alone.referenceNs));
    print("decode_over_turbojpeg", seconds(alone.decodeNs) / seconds(alone.referenceNs));
    print("total_over_turbojpeg", total / seconds(alone.referenceNs));
    print("total_together_over_turbojpeg", totalTogether / seconds(alone.referenceNs));
    print("cpu_busy_together", together.cpuSeconds / (totalTogether * workers));
    print("total_together_without_copies_s", seconds(withoutCopies.totalNs));
    print("copies_cost_together", totalTogether / seconds(withoutCopies.totalNs) - 1);
    print("copy_kb_per_photo", double(together.copyBytes) / photoCount / 1024);
    print("copies_made_afterwards_per_second", photoCount / seconds(withoutCopies.backfillNs));
    print("resident_mb_after_indexing", single.residentAfterMb);
    print("resident_mb_after_indexing_together", together.residentAfterMb);
    print("share_decoding", seconds(alone.decodeNs) / total);
    print("share_thumbnail_encoding", seconds(alone.thumbnailNs) / total);
    print("share_tensor", seconds(alone.tensorNs) / total);
    print("share_hashing", seconds(hashNs) / total);
    print("share_inference", seconds(single.inferenceNs) / total);
    print("share_database", seconds(single.databaseNs) / total);
    print("share_vector_index", seconds(single.vectorNs) / total);
    print("longest_loop_gap_photos_ms", static_cast<double>(photoGaps.longestMs()));
    print("control_loop_gap_photos_ms", static_cast<double>(photoControl.longestMs()));
}

// The model of real cost on a smaller archive: the rate one at a time and together, and how busy
// the processors were meanwhile.
void benchCostModel(QTemporaryDir& work, int workers)
{
    const QString costRoot = work.filePath(QStringLiteral("cost_archive"));
    writePhotoArchive(costRoot, costModelPhotoCount, photoWidth, photoHeight);
    QProcess::execute(QStringLiteral("sync"), {});
    const QString costModel = QStringLiteral(KAVREN_COST_MODEL);
    const RunFigures costSingle = indexArchive(work.filePath(QStringLiteral("data_cost_single")), costRoot,
                                               costModelPhotoCount, costModel, {.concurrency = 1});
    const RunFigures costTogether = indexArchive(work.filePath(QStringLiteral("data_cost")), costRoot,
                                                 costModelPhotoCount, costModel, {});
    const double costTotal = seconds(costSingle.totalNs);
    const double costTotalTogether = seconds(costTogether.totalNs);
    print("cost_model_photos", costModelPhotoCount);
    print("cost_model_photos_per_second_one_at_a_time", costModelPhotoCount / costTotal);
    print("cost_model_photos_per_second", costModelPhotoCount / costTotalTogether);
    print("cost_model_together_over_one_at_a_time", costTotal / costTotalTogether);
    print("cost_model_cpu_busy_one_at_a_time", costSingle.cpuSeconds / (costTotal * workers));
    print("cost_model_cpu_busy", costTogether.cpuSeconds / (costTotalTogether * workers));
    print("cost_model_inference_ms_per_photo", seconds(costSingle.inferenceNs) * 1e3 / costModelPhotoCount);
    print("cost_model_share_inference", seconds(costSingle.inferenceNs) / costTotal);
}

// The peak resident memory while 50-megapixel photos are indexed, for several numbers of workers.
// The decoding threads are as many as the workers, as on a machine with that many cores.
void benchLargePhotos(QTemporaryDir& work)
{
    const QString largeRoot = work.filePath(QStringLiteral("large_archive"));
    writePhotoArchive(largeRoot, largePhotoCount, largePhotoWidth, largePhotoHeight);
    QProcess::execute(QStringLiteral("sync"), {});
    print("large_photo_megapixels", largePhotoWidth * largePhotoHeight / 1e6);
    print("resident_mb_before_large_photos", residentMegabytes());
    print("large_photo_memory_budget_mb", double(largePhotoBudget >> 20));
    const int threads = QThreadPool::globalInstance()->maxThreadCount();
    for (const int workers : largePhotoWorkers) {
        QThreadPool::globalInstance()->setMaxThreadCount(std::max(threads, workers));
        const RunFigures run = indexArchive(work.filePath(QStringLiteral("data_large_%1").arg(workers)), largeRoot,
                                            largePhotoCount, QStringLiteral(KAVREN_TEST_MODEL),
                                            {.concurrency = workers, .memoryBudget = largePhotoBudget});
        std::printf("large_photo_peak_resident_mb_workers_%d: %.3f\n", workers, run.peakResidentMb);
        std::printf("large_photo_photos_per_second_workers_%d: %.3f\n", workers,
                    largePhotoCount / seconds(run.totalNs));
    }
    QThreadPool::globalInstance()->setMaxThreadCount(threads);
}

// Listing a large tree, alone and into the database, against `find`.
void benchDiscovery(QTemporaryDir& work, LoopGapMeter& discoveryGaps, ControlLoop& discoveryControl)
{
    const QString treeRoot = work.filePath(QStringLiteral("tree"));
    writeDiscoveryTree(treeRoot, discoveryFiles);
    QProcess::execute(QStringLiteral("sync"), {});
    const qint64 findPlainNs = minimumOf(3, [&] { return findNs(treeRoot, false); });
    const qint64 findStatusNs = minimumOf(3, [&] { return findNs(treeRoot, true); });
    const qint64 scanBestNs = minimumOf(3, [&] { return QCoro::waitFor(scanNs(treeRoot)); });
    qint64 discoveryRunNs = 0;
    {
        IndexingSetup setup(work.filePath(QStringLiteral("data_tree")));
        discoveryGaps.start();
        discoveryControl.start();
        discoveryRunNs = QCoro::waitFor(discoveryNs(setup, treeRoot));
        discoveryGaps.stop();
        discoveryControl.stop();
    }
    print("discovery_files", discoveryFiles);
    print("find_s", seconds(findPlainNs));
    print("find_with_status_s", seconds(findStatusNs));
    print("discovery_s", seconds(scanBestNs));
    print("discovery_into_database_s", seconds(discoveryRunNs));
    print("discovery_over_find", seconds(scanBestNs) / seconds(findStatusNs));
    print("discovery_over_plain_find", seconds(scanBestNs) / seconds(findPlainNs));
    print("discovery_into_database_over_find", seconds(discoveryRunNs) / seconds(findStatusNs));
    print("longest_loop_gap_discovery_ms", static_cast<double>(discoveryGaps.longestMs()));
    print("control_loop_gap_discovery_ms", static_cast<double>(discoveryControl.longestMs()));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    pinLocalTimeZone(); // as the program does at start-up
    ProcessMemory::keepLargeBlocks();
    AppPaths::applyApplicationIdentity();
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const auto runs = [&only](const char* section) { return only.isEmpty() || only == QLatin1String(section); };
    QTemporaryDir work;
    const int workers = std::max(1, QThread::idealThreadCount());
    print("worker_threads", workers);

    if (runs("photos"))
        benchPhotos(work, workers);
    if (runs("cost-model"))
        benchCostModel(work, workers);
    if (runs("large-photos"))
        benchLargePhotos(work);
    if (runs("discovery")) {
        LoopGapMeter discoveryGaps;
        ControlLoop discoveryControl;
        benchDiscovery(work, discoveryGaps, discoveryControl);
    }
    return 0;
}
