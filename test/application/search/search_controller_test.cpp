#include "application/search/query_image_folder.h"
#include "application/search/search_controller.h"
#include "application/search/search_failure_message.h"
#include "core/errors/app_failure.h"
#include "core/errors/exceptions.h"
#include "domain/services/i_embedding_service.h"
#include "domain/services/i_vector_index_service.h"
#include "infrastructure/camera/qt_camera_service.h"
#include "infrastructure/image/image_cropper_service.h"
#include "domain/services/i_desktop_launcher.h"
#include "infrastructure/repositories/sqlite_library_repository.h"
#include "infrastructure/repositories/sqlite_photo_repository.h"
#include "support/fake_camera_capture_facility.h"
#include "support/log_capture.h"
#include "support/temp_database.h"
#include "support/test_images.h"
#include "support/wait_for.h"
#include "support/wait_until.h"

#include <QDir>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kavren;

namespace {

class ScriptedEmbedding : public IEmbeddingService {
public:
    bool loaded = true;
    bool fail = false;
    QStringList embeddedFiles;

    QCoro::Task<> initialize(std::optional<QString>, std::optional<QByteArray>) override { co_return; }
    bool isModelLoaded() const override { return loaded; }
    QCoro::Task<std::vector<double>> generateEmbeddingFromFile(QString filePath) override
    {
        if (fail)
            throw ModelFailure(QStringLiteral("Failed to generate embedding for ") + filePath,
                               std::make_exception_ptr(std::runtime_error("ONNX Runtime run failed")));
        embeddedFiles << filePath;
        co_return std::vector<double>(512, 0.0);
    }
    QCoro::Task<std::vector<double>> generateEmbeddingFromTensor(std::vector<float>) override
    {
        co_return std::vector<double>(512, 0.0);
    }
    bool isStale(std::optional<QString>, std::optional<QString>) const override { return false; }
    QString modelName() const override { return QStringLiteral("test"); }
    QString modelVersion() const override { return QStringLiteral("1"); }
    int embeddingDimension() const override { return 512; }
};

// Answers every search with the hits it was given.
class ScriptedIndex : public IVectorIndexService {
public:
    std::vector<qint64> ids{1};
    std::vector<VectorSearchResult> hits;

    QCoro::Task<> initialize(QString) override { co_return; }
    QCoro::Task<> load() override { co_return; }
    QCoro::Task<> save() override { co_return; }
    QCoro::Task<> clear() override { co_return; }
    bool isInitialized() const override { return true; }
    bool hasUnsavedChanges() const override { return false; }
    QCoro::Task<> add(qint64, std::vector<double>) override { co_return; }
    QCoro::Task<> update(qint64, std::vector<double>) override { co_return; }
    QCoro::Task<> remove(qint64) override { co_return; }
    QCoro::Task<std::vector<VectorSearchResult>> search(std::vector<double>, int topK) override
    {
        EXPECT_EQ(topK, 5);
        co_return hits;
    }
    std::vector<qint64> indexedPhotoIds() const override { return ids; }
    std::vector<double> vectorOf(qint64) const override { return {}; }
};

class RecordingDesktop : public IDesktopLauncher {
public:
    QStringList opened, revealed, copied;
    bool fail = false;

    QCoro::Task<> openFile(QString path) override
    {
        if (fail)
            throw std::runtime_error("no handler");
        opened << path;
        co_return;
    }
    QCoro::Task<> revealFile(QString path) override
    {
        revealed << path;
        co_return;
    }
    void copyToClipboard(QString text) override { copied << text; }
};

class SearchControllerTest : public ::testing::Test {
protected:
    SearchControllerTest()
        : camera(makeFacility()),
          photos(db.database()),
          controller(camera, cropper, embedding, photos, index, desktop)
    {
    }

    std::unique_ptr<ICameraCaptureFacility> makeFacility()
    {
        auto facility = std::make_unique<test::FakeCameraCaptureFacility>();
        facility->cameraNames = {"Front", "Back"};
        cameraFacility = facility.get();
        return facility;
    }

    // A stored photo with the given status; returns its id.
    qint64 addPhoto(const QString& name, PhotoStatus status)
    {
        Photo photo;
        photo.rootId = rootId();
        photo.filePath = QDir(files.path()).filePath(name);
        photo.fileName = name;
        photo.extension = ".jpg";
        photo.fileSize = 100;
        photo.createdAt = photo.updatedAt = QDateTime::currentDateTime();
        const qint64 id = *test::waitFor(photos.upsertDiscoveredPhoto(photo)).id;
        test::waitFor(photos.updatePhotoStatus(id, status));
        return id;
    }
    qint64 rootId()
    {
        if (!root) {
            SqliteLibraryRepository roots(db.database());
            root = *test::waitFor(roots.addLibraryRoot(files.path())).id;
        }
        return *root;
    }
    QString capturedImage()
    {
        return test::writeFile(files.path(), "capture.jpg", test::encodeImage(test::patternImage(400, 300), "JPEG", 90));
    }

    test::TempDatabase db;
    QTemporaryDir files;
    test::FakeCameraCaptureFacility* cameraFacility = nullptr;
    QtCameraService camera;
    ImageCropperService cropper;
    ScriptedEmbedding embedding;
    SqlitePhotoRepository photos;
    ScriptedIndex index;
    RecordingDesktop desktop;
    PhotoSearchController controller;
    std::optional<qint64> root;
};

} // namespace

// The kind of failure decides the words, never its text: a path holding "index" or "camera" is
// no index or camera trouble.
TEST(SearchFailureMessage, TheFailuresKindDecides)
{
    const QString unavailable = "Photo search is temporarily unavailable. Please restart Quillane.";
    const QString unclear = "Unable to complete search. Please verify image clarity and try again.";
    const std::pair<std::exception_ptr, QString> cases[] = {
        {std::make_exception_ptr(ModelFailure("Failed to generate embedding for /photos/index/a.jpg")), unavailable},
        {std::make_exception_ptr(CameraFailure("Camera Desk delivered no picture")),
         "Camera capture was interrupted. Please check your camera connection."},
        {std::make_exception_ptr(StorageFailure("Corrupt vector index file: Invalid magic header.")),
         "Visual search index is refreshing. Please try again in a moment."},
        {std::make_exception_ptr(DatabaseFailure("Failed to get photo by id",
                                                 std::make_exception_ptr(std::runtime_error("database is locked")))),
         "Photo database is busy. Please try again in a few moments."},
        {std::make_exception_ptr(FileNotFoundException("/archive/camera/index/model.jpg")), unclear},
        {std::make_exception_ptr(std::runtime_error("onnx session model")), unclear},
        {std::exception_ptr(), unclear},
    };
    for (const auto& [error, message] : cases)
        EXPECT_EQ(searchFailureMessage(error), message) << errorText(error).toStdString();
}

TEST_F(SearchControllerTest, CropArithmetic)
{
    struct Case {
        CropRect given;
        CropRect expected;
    };
    const Case cases[] = {
        {{0.9, 0.9, 1.2, 1.0}, {0.9, 0.9, 0.9 + (1.0 - 0.9), 0.9 + (1.0 - 0.9)}},
        {{0.97, 0.2, 1.07, 0.5}, {0.95, 0.2, 0.95 + (1.0 - 0.95), 0.5}},
        {{0.5, 0.5, 0.4, 0.45}, {0.5, 0.5, 0.55, 0.55}}, // right before left: the smallest crop
    };
    for (const auto& c : cases) {
        controller.updateCropRect(c.given);
        EXPECT_DOUBLE_EQ(controller.crop().rect().left, c.expected.left);
        EXPECT_DOUBLE_EQ(controller.crop().rect().top, c.expected.top);
        EXPECT_DOUBLE_EQ(controller.crop().rect().right, c.expected.right);
        EXPECT_DOUBLE_EQ(controller.crop().rect().bottom, c.expected.bottom);
    }

    controller.updateCropRect({0.1, 0.5, 0.9, 0.9});
    controller.setPreset(aspectRatioPresets()[4]);
    EXPECT_DOUBLE_EQ(controller.crop().rect().right, 0.6);
    EXPECT_DOUBLE_EQ(controller.crop().rect().bottom, 1.0);
    EXPECT_EQ(controller.selectedPreset().label, "1 : 1 (Square)");

    for (int i = 0; i < 4; ++i)
        controller.rotate();
    EXPECT_EQ(controller.rotation(), 0);
    controller.resetCrop();
    EXPECT_EQ(controller.crop().rect(), fullFrameCropRect);
}

TEST_F(SearchControllerTest, PreconditionsStopTheSearchAtTheCropStep)
{
    QSignalSpy spy(&controller, &PhotoSearchController::changed);
    test::waitFor(controller.executeSearch());
    EXPECT_EQ(spy.count(), 0);

    test::waitFor(controller.setCapturedImage(capturedImage()));
    EXPECT_EQ(controller.step(), SearchStep::crop);

    embedding.loaded = false;
    index.ids.clear();
    test::waitFor(controller.executeSearch());
    EXPECT_EQ(controller.errorMessage(),
              QString("AI Visual Search model is not loaded yet. Please verify clip_vit_b32.onnx is present."));

    embedding.loaded = true;
    test::waitFor(controller.executeSearch());
    EXPECT_TRUE(controller.errorMessage()->startsWith("No photos have been indexed with visual embeddings yet."));
    EXPECT_EQ(controller.step(), SearchStep::crop);
    EXPECT_TRUE(embedding.embeddedFiles.isEmpty());
}

TEST_F(SearchControllerTest, TheFirstExistingHitDecidesWithTheScoreRule)
{
    const qint64 kept = addPhoto("kept.jpg", PhotoStatus::indexed);
    const qint64 deleted = addPhoto("gone.jpg", PhotoStatus::deleted);
    const qint64 other = addPhoto("other.jpg", PhotoStatus::indexed);
    test::waitFor(controller.setCapturedImage(capturedImage()));

    struct Case {
        std::vector<VectorSearchResult> hits;
        std::optional<qint64> expected;
    };
    const Case cases[] = {
        {{{kept, 0.2, 0.8}}, kept},                               // (0.8 + 1) / 2 = 0.9 is enough
        {{{kept, 0.21, 0.79}}, std::nullopt},                     // 0.895 is not
        {{{deleted, 0.0, 1.0}, {other, 0.1, 0.9}}, other},        // a deleted best hit is skipped
        {{{999, 0.0, 1.0}, {kept, 0.24, 0.76}, {other, 0.0, 1.0}}, std::nullopt}, // the walk ends at kept
        {{}, std::nullopt},
    };
    for (const auto& c : cases) {
        index.hits = c.hits;
        test::waitFor(controller.executeSearch());
        ASSERT_EQ(controller.step(), SearchStep::results);
        ASSERT_EQ(controller.results().size(), c.expected ? 1u : 0u);
        if (c.expected) {
            const auto photo = test::waitFor(photos.getPhotoById(*c.expected));
            EXPECT_EQ(controller.results()[0].filePath, photo->filePath);
            EXPECT_GE(controller.results()[0].confidence, 0.9);
        }
        EXPECT_TRUE(controller.searchDurationMs().has_value());
        EXPECT_TRUE(QFileInfo::exists(*controller.queryImagePath()));
        EXPECT_TRUE(controller.queryImagePath()->startsWith(QueryImageFolder::path() + "/query_"));
        controller.backToCrop();
    }
}

TEST_F(SearchControllerTest, PipelineFailuresBecomeMessagesAndKeepThePreviousResults)
{
    const qint64 kept = addPhoto("kept.jpg", PhotoStatus::indexed);
    index.hits = {{kept, 0.0, 1.0}};
    const QString captured = capturedImage();
    test::waitFor(controller.setCapturedImage(captured));
    test::waitFor(controller.executeSearch());
    ASSERT_EQ(controller.results().size(), 1u);

    test::LogCapture log;
    embedding.fail = true;
    test::waitFor(controller.executeSearch());
    EXPECT_EQ(controller.errorMessage(), QString("Photo search is temporarily unavailable. Please restart Quillane."));
    EXPECT_EQ(controller.step(), SearchStep::crop);
    EXPECT_FALSE(controller.isSearching());
    EXPECT_EQ(controller.results().size(), 1u);
    EXPECT_EQ(log.messages(LogLevel::severe).size(), 1);

    // A capture that vanished, and one that does not decode.
    embedding.fail = false;
    QFile::remove(captured);
    test::waitFor(controller.executeSearch());
    EXPECT_EQ(controller.step(), SearchStep::crop);
    const QString notAnImage = test::writeFile(files.path(), "broken.jpg", "not an image");
    test::waitFor(controller.setCapturedImage(notAnImage));
    test::waitFor(controller.executeSearch());
    EXPECT_EQ(controller.errorMessage(),
              QString("Unable to complete search. Please verify image clarity and try again."));
}

TEST_F(SearchControllerTest, OpenAndRevealOnlyExistingImageFiles)
{
    test::LogCapture log;
    test::waitFor(controller.originals().open("/tmp/notes.txt"));
    EXPECT_EQ(controller.errorMessage(), QString("Security restriction: Cannot open non-image file: /tmp/notes.txt"));
    EXPECT_EQ(log.count("Security: Blocked attempt to launch non-image file: /tmp/notes.txt"), 1);
    test::waitFor(controller.originals().reveal("/tmp/notes.txt"));
    EXPECT_EQ(controller.errorMessage(), QString("Security restriction: Cannot inspect non-image file: /tmp/notes.txt"));

    const QString missing = QDir(files.path()).filePath("missing.jpg");
    test::waitFor(controller.originals().open(missing));
    EXPECT_EQ(controller.errorMessage(), "Original file not found on disk: " + missing);

    const QString photo = capturedImage();
    test::waitFor(controller.originals().open(photo));
    test::waitFor(controller.originals().reveal(photo));
    controller.originals().copyPath(photo);
    EXPECT_EQ(desktop.opened, QStringList{photo});
    EXPECT_EQ(desktop.revealed, QStringList{photo});
    EXPECT_EQ(desktop.copied, QStringList{photo});

    desktop.fail = true;
    test::waitFor(controller.originals().open(photo));
    EXPECT_EQ(controller.errorMessage(), QString("Could not open photo: no handler"));
}

TEST_F(SearchControllerTest, CameraStartSwitchAndCaptureFailure)
{
    test::waitFor(controller.initCamera());
    EXPECT_EQ(controller.camera().names(), QStringList({"Front", "Back"}));
    EXPECT_TRUE(camera.isInitialized());
    EXPECT_FALSE(controller.camera().isInitializing());

    QSignalSpy spy(&controller, &PhotoSearchController::changed);
    test::waitFor(controller.camera().switchTo(5));
    EXPECT_EQ(spy.count(), 0);
    test::waitFor(controller.camera().switchTo(1));
    EXPECT_EQ(controller.camera().selectedIndex(), 1);
    EXPECT_EQ(cameraFacility->openedCameras.last(), "Back");

    test::waitFor(controller.captureFromCamera()); // the fake has nothing to capture
    ASSERT_TRUE(controller.errorMessage().has_value());
    EXPECT_TRUE(controller.errorMessage()->startsWith("Failed to capture frame from camera: "));

    cameraFacility->captureSource = capturedImage();
    test::waitFor(controller.captureFromCamera());
    EXPECT_EQ(controller.step(), SearchStep::crop);
    EXPECT_FALSE(controller.errorMessage().has_value());
}

// The camera is open only while a screen shows it; hidden while it opens, it is released once open.
TEST_F(SearchControllerTest, TheCameraIsReleasedWhenNotShownAlsoAfterAnOpeningUnderWay)
{
    using std::chrono::seconds;
    controller.setCameraShown(true);
    EXPECT_TRUE(controller.camera().isInitializing());
    controller.setCameraShown(false);
    ASSERT_TRUE(test::waitUntil([&] { return !controller.camera().isInitializing(); }, seconds(5)));
    EXPECT_EQ(cameraFacility->openedCameras, QStringList{"Front"});
    EXPECT_FALSE(camera.activeCamera());
    EXPECT_EQ(cameraFacility->disposals, 1);

    controller.setCameraShown(true);
    ASSERT_TRUE(test::waitUntil([&] { return camera.isInitialized(); }, seconds(5)));
    EXPECT_EQ(cameraFacility->openedCameras.size(), 2);
    controller.setCameraShown(false);
    EXPECT_FALSE(camera.activeCamera());
    EXPECT_TRUE(test::waitUntil([&] { return cameraFacility->disposals == 2; }, seconds(5)));

    // A camera that cannot be opened is reported, and a failed switch too.
    cameraFacility->failOpening = true;
    test::waitFor(controller.initCamera());
    ASSERT_TRUE(controller.camera().failure().has_value());
    EXPECT_FALSE(controller.camera().failure()->startsWith("Exception"));
    EXPECT_FALSE(controller.errorMessage().has_value());
    cameraFacility->failOpening = false;
    test::waitFor(controller.initCamera());
    EXPECT_FALSE(controller.camera().failure().has_value());
    cameraFacility->failOpening = true;
    EXPECT_ANY_THROW(test::waitFor(controller.camera().switchTo(1)));
    EXPECT_TRUE(controller.camera().failure().has_value());
}

// Photos on a disconnected drive are counted for the warning before a search, and a search whose
// nearest hit is one of them says so instead of only finding no match.
TEST_F(SearchControllerTest, PhotosOnADisconnectedDriveAreWarnedOfAndExplainANoMatch)
{
    const qint64 away = addPhoto("away.jpg", PhotoStatus::temporarilyUnavailable);
    const qint64 alsoAway = addPhoto("also-away.jpg", PhotoStatus::temporarilyUnavailable);
    const qint64 here = addPhoto("here.jpg", PhotoStatus::indexed);
    test::waitFor(controller.setCapturedImage(capturedImage()));
    EXPECT_EQ(controller.readiness().unavailablePhotoCount(), 2);
    EXPECT_EQ(controller.readiness().unavailableWarning(),
              QString("2 photos are on a drive that is not connected: they cannot be found until it is back"));

    struct Case {
        std::vector<VectorSearchResult> hits;
        std::size_t results;
        bool unavailable;
    };
    const Case cases[] = {
        {{{away, 0.0, 0.96}, {here, 0.3, 0.5}}, 0, true}, // the nearest is away, the one here too far
        {{{here, 0.0, 0.9}, {away, 0.0, 0.96}}, 1, false}, // a match here is a match
        {{{here, 0.5, 0.1}}, 0, false},                    // no match, and nothing away came close
    };
    for (const auto& c : cases) {
        index.hits = c.hits;
        test::waitFor(controller.executeSearch());
        ASSERT_EQ(controller.step(), SearchStep::results);
        EXPECT_EQ(controller.results().size(), c.results);
        EXPECT_EQ(controller.bestCandidatesUnavailable(), c.unavailable);
        controller.backToCrop();
    }

    test::waitFor(photos.updatePhotoStatus(alsoAway, PhotoStatus::indexed));
    QSignalSpy spy(&controller, &PhotoSearchController::changed);
    test::waitFor(controller.readiness().refresh());
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(controller.readiness().unavailableWarning(),
              QString("1 photo is on a drive that is not connected: it cannot be found until it is back"));
    test::waitFor(photos.updatePhotoStatus(away, PhotoStatus::indexed));
    test::waitFor(controller.readiness().refresh());
    EXPECT_TRUE(controller.readiness().unavailableWarning().isEmpty());
}

// The query images of the last 50 searches are kept, and those of the search a screen shows; the
// rest go when a search starts. Files that are not a search's are left alone.
TEST_F(SearchControllerTest, QueryImagesArePrunedToTheLastSearches)
{
    const QString folder = QueryImageFolder::path();
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const auto write = [&](const QString& name) { test::writeFile(folder, name, "jpeg"); };
    for (int i = 1; i <= 60; ++i) {
        write(QStringLiteral("query_%1.jpg").arg(1000 + i));
        write(QStringLiteral("query_%1_frame_verify.jpg").arg(1000 + i));
    }
    write("notes.txt");
    write("query_holiday.jpg");

    QueryImageFolder::prune(QueryImageFolder::kKeptSearches, QDir(folder).filePath("query_1003_frame.jpg"));
    for (int i = 1; i <= 60; ++i) {
        const bool kept = i > 10 || i == 3;
        EXPECT_EQ(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("query_%1.jpg").arg(1000 + i))), kept) << i;
        EXPECT_EQ(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("query_%1_frame_verify.jpg").arg(1000 + i))), kept)
            << i;
    }
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath("notes.txt")));
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath("query_holiday.jpg")));

    // A search keeps 49 older ones beside its own.
    const qint64 kept = addPhoto("kept.jpg", PhotoStatus::indexed);
    index.hits = {{kept, 0.0, 1.0}};
    test::waitFor(controller.setCapturedImage(capturedImage()));
    test::waitFor(controller.executeSearch());
    const QStringList queries = QDir(folder).entryList({"query_*.jpg"}, QDir::Files);
    EXPECT_EQ(queries.filter(QRegularExpression("^query_\\d+\\.jpg$")).size(), QueryImageFolder::kKeptSearches);
    EXPECT_TRUE(queries.contains(QFileInfo(*controller.queryImagePath()).fileName()));
    EXPECT_FALSE(queries.contains("query_1011.jpg"));
}
