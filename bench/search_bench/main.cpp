// Time from executeSearch to results for a 12-megapixel photograph of a print lying on a table,
// with 100,000 photos in the index (real cropper, real photo store) whose files are 12-megapixel
// JPEGs, among them a burst of five near-identical frames of the printed photo: the plain search
// (rectangle cut, the embedding's best hit) and the search with the print's corners, the
// straightened cut and the verification of the nearest originals; each with the test model and
// with a model of CLIP ViT-B/32's cost. For the plain search, also with the still decoded again
// for the cut as before it was kept. Medians and 95th percentiles, then the resident memory.
#include "application/search/search_controller.h"
#include "core/utils/app_paths.h"
#include "infrastructure/ai/onnx_embedding_service.h"
#include "infrastructure/camera/qt_camera_service.h"
#include "infrastructure/camera/qt_multimedia_capture_facility.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/image/image_codec.h"
#include "infrastructure/image/image_cropper_service.h"
#include "infrastructure/image/image_preprocessor.h"
#include "infrastructure/matching/opencv_match_verifier.h"
#include "infrastructure/matching/opencv_print_locator.h"
#include "infrastructure/platform/desktop_launcher.h"
#include "infrastructure/platform/process_memory.h"
#include "infrastructure/repositories/sqlite_library_repository.h"
#include "infrastructure/repositories/sqlite_photo_repository.h"
#include "infrastructure/vector/local_vector_index_service.h"
#include "resident_memory.h"
#include "support/print_scenes.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace kavren;

namespace {

constexpr int kVectors = 100'000;
constexpr int kRounds = 20;
// Real files behind the 100,000 rows: a burst of five and ten other photographs, 4000 × 3000.
constexpr int kBurst = 5;
constexpr int kOriginals = 15;
const QSize kTwelveMegapixels(4000, 3000);

std::vector<double> randomUnitVector(QRandomGenerator& random)
{
    std::vector<double> v(512);
    double norm = 0;
    for (double& x : v) {
        x = random.generateDouble() * 2 - 1;
        norm += x * x;
    }
    for (double& x : v)
        x /= std::sqrt(norm);
    return v;
}

// The model, timing its runs apart from reading and preparing the query image.
class TimedModel : public OnnxEmbeddingService {
public:
    qint64 modelNs = 0;

    QCoro::Task<std::vector<double>> generateEmbeddingFromFile(QString filePath) override
    {
        std::vector<float> tensor = co_await ImagePreprocessor().preprocessFile(filePath);
        QElapsedTimer timer;
        timer.start();
        std::vector<double> embedding = co_await generateEmbeddingFromTensor(std::move(tensor));
        modelNs += timer.nsecsElapsed();
        co_return embedding;
    }
};

struct SearchFigures {
    double medianMs = 0;
    double p95Ms = 0;
    double modelShare = 0;
};

// kRounds searches of the captured still; with decodeAgain, the cropper lets the still go first,
// so the cut decodes the file as it did before the still was kept.
QCoro::Task<SearchFigures> timeSearches(PhotoSearchController& controller, ImageCropperService& cropper,
                                        TimedModel& model, bool decodeAgain)
{
    std::vector<double> times;
    model.modelNs = 0;
    double totalMs = 0;
    for (int round = 0; round < kRounds; ++round) {
        if (decodeAgain)
            cropper.forgetStill();
        QElapsedTimer timer;
        timer.start();
        co_await controller.executeSearch();
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        totalMs += times.back();
        if (controller.step() != SearchStep::results)
            qFatal("the search failed: %s", qPrintable(controller.errorMessage().value_or(QString())));
        controller.backToCrop();
    }
    std::sort(times.begin(), times.end());
    const auto p95 = static_cast<std::size_t>(std::ceil(0.95 * double(times.size()))) - 1;
    co_return SearchFigures{times[times.size() / 2], times[p95], static_cast<double>(model.modelNs) / 1e6 / totalMs};
}

QString writeJpeg(const QString& folder, const QString& name, const QImage& image, int quality)
{
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(ImageCodec::encodeJpeg(image, quality));
    return path;
}

// The burst's frames first, then other photographs; the print is of frame 1.
std::vector<QString> writeOriginals(const QString& folder, QImage& printed)
{
    const QImage scene = test::detailedPhoto(4800, 3600, 31);
    const QPointF shifts[kBurst] = {{40, 20}, {0, 0}, {0, 0}, {0, 0}, {0, 0}};
    const double zooms[kBurst] = {1.0, 1.0, 1.05, 1.0, 1.0};
    const double gains[kBurst] = {1.0, 1.0, 1.0, 1.2, 1.0};
    std::vector<QString> paths;
    for (int i = 0; i < kOriginals; ++i) {
        const QImage image = i < kBurst
                                 ? test::burstFrame(scene, kTwelveMegapixels, shifts[i], zooms[i], gains[i], i == 4)
                                 : test::detailedPhoto(kTwelveMegapixels.width(), kTwelveMegapixels.height(), 100 + i);
        if (i == 1)
            printed = image;
        paths.push_back(writeJpeg(folder, QStringLiteral("original_%1.jpg").arg(i), image, 92));
    }
    return paths;
}

struct Figures {
    double captureMs = 0;
    SearchFigures search;
};

QCoro::Task<Figures> timeCaptureAndSearches(PhotoSearchController& controller, ImageCropperService& cropper,
                                            TimedModel& model, const QString& capture, bool decodeAgain)
{
    QElapsedTimer captureTimer;
    captureTimer.start();
    co_await controller.setCapturedImage(capture);
    const double captureMs = static_cast<double>(captureTimer.nsecsElapsed()) / 1e6;
    co_return Figures{captureMs, co_await timeSearches(controller, cropper, model, decodeAgain)};
}

void print(const char* prefix, const char* name, double value, const char* format = "%.1f")
{
    std::printf("%s%s: ", prefix, name);
    std::printf(format, value);
    std::printf("\n");
}

QCoro::Task<> timeModel(const char* prefix, TimedModel& model, IPhotoRepository& photos, LocalVectorIndexService& index,
                        const QString& capture)
{
    QtCameraService camera(std::make_unique<QtMultimediaCaptureFacility>());
    DesktopLauncher desktop;
    OpenCvPrintLocator locator;
    OpenCvMatchVerifier verifier;
    ImageCropperService cropper;
    PhotoSearchController controller(camera, cropper, model, photos, index, desktop, QueryMatching{&locator, &verifier});

    controller.setMatchingEnabled(false);
    const Figures plainAgain = co_await timeCaptureAndSearches(controller, cropper, model, capture, true);
    const Figures plain = co_await timeCaptureAndSearches(controller, cropper, model, capture, false);
    controller.setMatchingEnabled(true);
    const Figures verified = co_await timeCaptureAndSearches(controller, cropper, model, capture, false);
    if (controller.results().empty() || !controller.results().front().verified)
        std::printf("%snote: the verified search found no verified match\n", prefix);

    print(prefix, "capture_ms", plain.captureMs);
    print(prefix, "search_ms", plain.search.medianMs);
    print(prefix, "search_p95_ms", plain.search.p95Ms);
    print(prefix, "search_ms_decoding_again", plainAgain.search.medianMs);
    print(prefix, "search_over_decoding_again", plain.search.medianMs / plainAgain.search.medianMs, "%.3f");
    print(prefix, "share_model", plain.search.modelShare, "%.3f");
    print(prefix, "verified_capture_ms", verified.captureMs);
    print(prefix, "verified_search_ms", verified.search.medianMs);
    print(prefix, "verified_search_p95_ms", verified.search.p95Ms);
    print(prefix, "verified_over_plain", verified.search.medianMs / plain.search.medianMs, "%.3f");
    print(prefix, "verified_p95_over_plain_p95", verified.search.p95Ms / plain.search.p95Ms, "%.3f");
}

QCoro::Task<int> run()
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    AppDatabase database;
    co_await database.init();
    SqliteLibraryRepository roots(database);
    SqlitePhotoRepository photos(database);
    TimedModel embedding;
    co_await embedding.initialize(QStringLiteral(KAVREN_TEST_MODEL), std::nullopt);
    TimedModel costModel;
    co_await costModel.initialize(QStringLiteral(KAVREN_COST_MODEL), std::nullopt);
    LocalVectorIndexService index;
    co_await index.initialize(QDir(home.path()).filePath("index.pvi"));

    const QString files = QDir(home.path()).filePath("originals");
    QDir().mkpath(files);
    QImage printed;
    const std::vector<QString> originals = writeOriginals(files, printed);

    // Every row's file is a link to one of the originals, so whichever photos a model's search
    // meets, verification reads 12-megapixel JPEGs. The originals' own rows carry their real
    // embeddings (of the test model); the rest random vectors.
    const qint64 rootId = *(co_await roots.addLibraryRoot(home.path())).id;
    QRandomGenerator random(42);
    for (int i = 0; i < kVectors; ++i) {
        Photo photo;
        photo.rootId = rootId;
        photo.filePath = i < kOriginals ? originals[i] : QDir(home.path()).filePath(QStringLiteral("p%1.jpg").arg(i));
        if (i >= kOriginals)
            QFile::link(originals[i % kOriginals], photo.filePath);
        photo.fileName = QFileInfo(photo.filePath).fileName();
        photo.extension = QStringLiteral(".jpg");
        photo.createdAt = photo.updatedAt = QDateTime::currentDateTime();
        const qint64 id = *(co_await photos.upsertDiscoveredPhoto(photo)).id;
        std::vector<double> vector = randomUnitVector(random);
        if (i < kOriginals)
            vector = co_await embedding.generateEmbeddingFromFile(originals[i]);
        co_await index.add(id, std::move(vector));
    }

    const test::TablePrint shot = test::printOnTable(printed, kTwelveMegapixels, {4.0, 0.15, 0.6}, 7);
    const QString capture = writeJpeg(home.path(), QStringLiteral("capture.jpg"), shot.frame, 90);

    co_await timeModel("", embedding, photos, index, capture);
    co_await timeModel("cost_model_", costModel, photos, index, capture);
    std::printf("resident_mb_after_search: %.1f\n", bench::residentMegabytes());
    co_return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ProcessMemory::keepLargeBlocks(); // as the program does at start-up
    AppPaths::applyApplicationIdentity();
    return QCoro::waitFor(run());
}
