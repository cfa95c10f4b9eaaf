// Time from executeSearch to results for a 12-megapixel captured image with 100,000 vectors in
// the index (real cropper, real photo store): with the still decoded once at capture, and decoded
// again for the cut as before; with the test model and with a model of CLIP ViT-B/32's cost, and
// the share of the search the model takes. Then the resident memory once the searches are over.
#include "application/search/search_controller.h"
#include "core/utils/app_paths.h"
#include "infrastructure/ai/onnx_embedding_service.h"
#include "infrastructure/camera/qt_camera_service.h"
#include "infrastructure/camera/qt_multimedia_capture_facility.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/image/image_codec.h"
#include "infrastructure/image/image_cropper_service.h"
#include "infrastructure/image/image_preprocessor.h"
#include "infrastructure/platform/desktop_launcher.h"
#include "infrastructure/platform/process_memory.h"
#include "infrastructure/repositories/sqlite_library_repository.h"
#include "infrastructure/repositories/sqlite_photo_repository.h"
#include "infrastructure/vector/local_vector_index_service.h"
#include "resident_memory.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace kavren;

namespace {

constexpr int kVectors = 100'000;
constexpr int kRounds = 7;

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
    double modelShare = 0;
};

// The median of kRounds searches of the captured still; with decodeAgain, the cropper lets the
// still go first, so the cut decodes the file as it did before the still was kept.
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
    co_return SearchFigures{times[times.size() / 2], static_cast<double>(model.modelNs) / 1e6 / totalMs};
}

QString writeCapture(const QString& folder)
{
    QImage frame(4000, 3000, QImage::Format_RGB32);
    frame.fill(QColor(60, 60, 60));
    QPainter painter(&frame);
    QRandomGenerator random(7);
    for (int i = 0; i < 400; ++i)
        painter.fillRect(QRect(400 + random.bounded(3000), 300 + random.bounded(2200), 200, 150),
                         QColor::fromRgb(random.generate()));
    painter.end();
    const QString path = QDir(folder).filePath("capture.jpg");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(ImageCodec::encodeJpeg(frame, 90));
    return path;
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

    // Rows and vectors for the whole library, so the winning hit joins with a stored photo.
    const qint64 rootId = *(co_await roots.addLibraryRoot(home.path())).id;
    QRandomGenerator random(42);
    for (int i = 0; i < kVectors; ++i) {
        Photo photo;
        photo.rootId = rootId;
        photo.filePath = QDir(home.path()).filePath(QStringLiteral("p%1.jpg").arg(i));
        photo.fileName = QStringLiteral("p%1.jpg").arg(i);
        photo.extension = QStringLiteral(".jpg");
        photo.createdAt = photo.updatedAt = QDateTime::currentDateTime();
        const qint64 id = *(co_await photos.upsertDiscoveredPhoto(photo)).id;
        co_await index.add(id, randomUnitVector(random));
    }

    QtCameraService camera(std::make_unique<QtMultimediaCaptureFacility>());
    ImageCropperService cropper;
    DesktopLauncher desktop;
    PhotoSearchController controller(camera, cropper, embedding, photos, index, desktop);
    const QString capture = writeCapture(home.path());
    QElapsedTimer captureTimer;
    captureTimer.start();
    co_await controller.setCapturedImage(capture);
    const double captureMs = static_cast<double>(captureTimer.nsecsElapsed()) / 1e6;

    const SearchFigures decodedAgain = co_await timeSearches(controller, cropper, embedding, true);
    co_await controller.setCapturedImage(capture);
    const SearchFigures kept = co_await timeSearches(controller, cropper, embedding, false);

    ImageCropperService costCropper;
    PhotoSearchController costController(camera, costCropper, costModel, photos, index, desktop);
    co_await costController.setCapturedImage(capture);
    const SearchFigures costDecodedAgain = co_await timeSearches(costController, costCropper, costModel, true);
    co_await costController.setCapturedImage(capture);
    const SearchFigures costKept = co_await timeSearches(costController, costCropper, costModel, false);

    std::printf("capture_ms: %.1f\n", captureMs);
    std::printf("search_ms: %.1f\n", kept.medianMs);
    std::printf("search_ms_decoding_again: %.1f\n", decodedAgain.medianMs);
    std::printf("search_over_decoding_again: %.3f\n", kept.medianMs / decodedAgain.medianMs);
    std::printf("share_model: %.3f\n", kept.modelShare);
    std::printf("cost_model_search_ms: %.1f\n", costKept.medianMs);
    std::printf("cost_model_search_ms_decoding_again: %.1f\n", costDecodedAgain.medianMs);
    std::printf("cost_model_search_over_decoding_again: %.3f\n", costKept.medianMs / costDecodedAgain.medianMs);
    std::printf("cost_model_share_model: %.3f\n", costKept.modelShare);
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
