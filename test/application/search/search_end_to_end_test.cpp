#include "application/search/search_candidate_finder.h"
#include "application/search/search_controller.h"
#include "infrastructure/ai/onnx_embedding_service.h"
#include "infrastructure/camera/qt_camera_service.h"
#include "infrastructure/image/image_cropper_service.h"
#include "infrastructure/matching/opencv_match_verifier.h"
#include "infrastructure/matching/opencv_print_locator.h"
#include "infrastructure/repositories/sqlite_library_repository.h"
#include "infrastructure/repositories/sqlite_photo_repository.h"
#include "infrastructure/vector/local_vector_index_service.h"
#include "support/fake_camera_capture_facility.h"
#include "support/no_desktop.h"
#include "support/photographed_print.h"
#include "support/print_scenes.h"
#include "support/temp_database.h"
#include "support/test_images.h"
#include "support/wait_for.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kavren;

TEST(SearchEndToEnd, APrintOfALibraryPhotoFindsItAndAStrangerFindsNothing)
{
    test::TempDatabase db;
    QTemporaryDir library;
    SqliteLibraryRepository roots(db.database());
    SqlitePhotoRepository photos(db.database());
    OnnxEmbeddingService embedding;
    test::waitFor(embedding.initialize(QStringLiteral(KAVREN_TEST_FIXTURES "/models/clip_vit_b32.onnx"), std::nullopt));
    LocalVectorIndexService index;
    test::waitFor(index.initialize(QDir(library.path()).filePath("index.pvi")));

    const qint64 rootId = *test::waitFor(roots.addLibraryRoot(library.path())).id;
    std::vector<QString> paths;
    for (int seed = 1; seed <= 30; ++seed) {
        const QString name = QStringLiteral("photo_%1.jpg").arg(seed);
        const QString path = test::writeFile(library.path(), name,
                                             test::encodeImage(test::patternImage(800, 600, seed), "jpeg", 90));
        Photo photo;
        photo.rootId = rootId;
        photo.filePath = path;
        photo.fileName = name;
        photo.extension = ".jpg";
        photo.createdAt = photo.updatedAt = QDateTime::currentDateTime();
        const qint64 id = *test::waitFor(photos.upsertDiscoveredPhoto(photo)).id;
        test::waitFor(index.add(id, test::waitFor(embedding.generateEmbeddingFromFile(path))));
        test::waitFor(photos.updatePhotoMetadataAndThumbnail(id, 800, 600, "hash", "thumb"));
        paths.push_back(QDir::cleanPath(path));
    }

    QtCameraService camera(std::make_unique<test::FakeCameraCaptureFacility>());
    ImageCropperService cropper;
    test::NoDesktop desktop;
    PhotoSearchController controller(camera, cropper, embedding, photos, index, desktop);
    QTemporaryDir prints;

    const QString print = test::writeFile(prints.path(), "print.jpg",
                                          test::photographedPrint(test::patternImage(800, 600, 7), 1));
    test::waitFor(controller.setCapturedImage(print));
    test::waitFor(controller.executeSearch());
    ASSERT_EQ(controller.step(), SearchStep::results);
    ASSERT_EQ(controller.results().size(), 1u);
    EXPECT_EQ(controller.results()[0].filePath, paths[6]);
    EXPECT_GE(controller.results()[0].confidence, 0.9);

    const QString stranger = test::writeFile(prints.path(), "stranger.jpg",
                                             test::photographedPrint(test::patternImage(800, 600, 99), 2));
    test::waitFor(controller.setCapturedImage(stranger));
    test::waitFor(controller.executeSearch());
    EXPECT_EQ(controller.step(), SearchStep::results);
    EXPECT_TRUE(controller.results().empty());
}

namespace {

// The search as the program wires it, over photos indexed with the test model.
class MatchedSearch {
public:
    MatchedSearch()
        : roots(db.database()),
          photos(db.database()),
          camera(std::make_unique<test::FakeCameraCaptureFacility>()),
          controller(camera, cropper, embedding, photos, index, desktop, QueryMatching{&locator, &verifier})
    {
        test::waitFor(embedding.initialize(QStringLiteral(KAVREN_TEST_FIXTURES "/models/clip_vit_b32.onnx"), std::nullopt));
        test::waitFor(index.initialize(QDir(library.path()).filePath("index.pvi")));
        rootId = *test::waitFor(roots.addLibraryRoot(library.path())).id;
        // Chosen files: no camera is started behind the test's back.
        controller.setMode(SearchMode::file);
    }

    QString add(const QString& name, const QImage& image)
    {
        const QString path = test::writeFile(library.path(), name, test::encodeImage(image, "jpeg", 92));
        Photo photo;
        photo.rootId = rootId;
        photo.filePath = path;
        photo.fileName = name;
        photo.extension = ".jpg";
        photo.createdAt = photo.updatedAt = QDateTime::currentDateTime();
        const qint64 id = *test::waitFor(photos.upsertDiscoveredPhoto(photo)).id;
        test::waitFor(index.add(id, test::waitFor(embedding.generateEmbeddingFromFile(path))));
        test::waitFor(photos.updatePhotoMetadataAndThumbnail(id, image.width(), image.height(), "hash", "thumb"));
        return QDir::cleanPath(path);
    }

    void search(const QString& still)
    {
        test::waitFor(controller.setCapturedImage(still));
        test::waitFor(controller.executeSearch());
        ASSERT_EQ(controller.step(), SearchStep::results);
    }

    test::TempDatabase db;
    QTemporaryDir library;
    SqliteLibraryRepository roots;
    SqlitePhotoRepository photos;
    OnnxEmbeddingService embedding;
    LocalVectorIndexService index;
    QtCameraService camera;
    ImageCropperService cropper;
    OpenCvPrintLocator locator;
    OpenCvMatchVerifier verifier;
    test::NoDesktop desktop;
    PhotoSearchController controller;
    qint64 rootId = 0;
};

} // namespace

TEST(SearchEndToEnd, VerificationPicksTheExactFrameOfABurst)
{
    MatchedSearch s;
    const QImage scene = test::detailedPhoto(1000, 750, 31);
    const QSize size(800, 600);
    const QImage frames[] = {
        test::burstFrame(scene, size, {14, 6}, 1.0, 1.0, false), test::burstFrame(scene, size, {0, 0}, 1.0, 1.0, false),
        test::burstFrame(scene, size, {0, 0}, 1.05, 1.0, false), test::burstFrame(scene, size, {0, 0}, 1.0, 1.2, false),
        test::burstFrame(scene, size, {0, 0}, 1.0, 1.0, true)};
    std::vector<QString> burst;
    for (int i = 0; i < 5; ++i)
        burst.push_back(s.add(QStringLiteral("burst_%1.jpg").arg(i), frames[i]));
    for (quint32 seed = 40; seed < 46; ++seed)
        s.add(QStringLiteral("other_%1.jpg").arg(seed), test::detailedPhoto(800, 600, seed));

    QTemporaryDir prints;
    const test::TablePrint print = test::printOnTable(frames[1], QSize(1280, 960), {4.0, 0.15, 0.6}, 6);
    const QString still = test::writeFile(prints.path(), "print.jpg", test::encodeImage(print.frame, "jpeg", 88));
    s.search(still);
    EXPECT_FALSE(s.controller.crop().quad().isRectangle());
    EXPECT_FALSE(s.controller.isStillBlurry());
    // The printed frame comes first: named as the match, or first of the frames shown when the
    // others are too close to call; a sibling is never named.
    const bool undecided = s.controller.isSessionUndecided();
    EXPECT_EQ(s.controller.results().empty(), undecided);
    const std::vector<SearchResult>& shown = undecided ? s.controller.sameSessionResults() : s.controller.results();
    ASSERT_FALSE(shown.empty());
    const SearchResult& found = shown.front();
    EXPECT_EQ(found.filePath, burst[1]);
    EXPECT_TRUE(found.verified);
    EXPECT_GE(found.matchingPoints, s.verifier.parameters().confirming);
    EXPECT_EQ(s.controller.searchedQuad(), s.controller.crop().quad());
    ASSERT_GT(s.controller.sameSessionResults().size(), undecided ? 1u : 0u);
    for (const SearchResult& sibling : s.controller.sameSessionResults()) {
        EXPECT_TRUE(std::find(burst.begin(), burst.end(), sibling.filePath) != burst.end()) << qPrintable(sibling.filePath);
        EXPECT_TRUE(undecided || sibling.filePath != found.filePath) << qPrintable(sibling.filePath);
    }

    // Searched again the plain way, nothing is verified; going back clears the session's frames.
    s.controller.setMatchingEnabled(false);
    s.search(still);
    EXPECT_TRUE(s.controller.crop().quad().isRectangle());
    EXPECT_TRUE(s.controller.sameSessionResults().empty());
    for (const SearchResult& result : s.controller.results())
        EXPECT_FALSE(result.verified);
    s.controller.setMatchingEnabled(true);
    s.search(still);
    s.controller.backToCapture();
    EXPECT_TRUE(s.controller.sameSessionResults().empty());
    EXPECT_TRUE(s.controller.results().empty());
}

TEST(SearchEndToEnd, TheOriginalItselfIsFoundThroughTheWholeFrame)
{
    MatchedSearch s;
    std::vector<QString> paths;
    for (quint32 seed = 50; seed < 56; ++seed)
        paths.push_back(s.add(QStringLiteral("photo_%1.jpg").arg(seed), test::detailedPhoto(800, 600, seed)));
    s.search(paths[2]);
    EXPECT_LT(s.controller.crop().confidence(), PrintProposal::kConvincing);
    ASSERT_EQ(s.controller.results().size(), 1u);
    EXPECT_EQ(s.controller.results()[0].filePath, paths[2]);
    EXPECT_TRUE(s.controller.results()[0].verified);
    EXPECT_GT(s.controller.results()[0].confidence, 0.99);
    EXPECT_EQ(s.controller.searchedQuad(), CropQuad::of(fullFrameCropRect));
}

TEST(SearchEndToEnd, AnOutlineThatLeavesOutPartOfThePrintIsFittedToTheVerifiedOriginal)
{
    MatchedSearch s;
    std::vector<QString> paths;
    for (quint32 seed = 60; seed < 66; ++seed)
        paths.push_back(s.add(QStringLiteral("photo_%1.jpg").arg(seed), test::detailedPhoto(800, 600, seed)));
    QTemporaryDir prints;
    const test::TablePrint print = test::printOnTable(QImage(paths[3]), QSize(1280, 960), {4.0, 0.15, 0.6}, 7);
    const QString still = test::writeFile(prints.path(), "print.jpg", test::encodeImage(print.frame, "jpeg", 88));
    CropQuad truth;
    std::copy(print.corners.begin(), print.corners.end(), truth.corners.begin());

    test::waitFor(s.controller.setCapturedImage(still));
    // The outline drawn leaves out the print's right fifth.
    s.controller.updateCropQuad(CropQuad{{truth.at({0, 0}), truth.at({0.8, 0}), truth.at({0.8, 1}), truth.at({0, 1})}});
    test::waitFor(s.controller.executeSearch());
    ASSERT_EQ(s.controller.results().size(), 1u);
    EXPECT_EQ(s.controller.results()[0].filePath, paths[3]);
    // The search went on along the original's own frame: the print's corners.
    for (int i = 0; i < 4; ++i) {
        const QPointF off = s.controller.searchedQuad().corners[i] - truth.corners[i];
        EXPECT_LT(std::hypot(off.x(), off.y()), 0.01) << i;
    }
}

TEST(SearchEndToEnd, APhotosSessionIsThePhotosCloseToItScoredAgainstTheQuery)
{
    MatchedSearch s;
    const QImage scene = test::detailedPhoto(1000, 750, 31);
    for (const double zoom : {1.0, 1.03})
        s.add(QStringLiteral("frame_%1.jpg").arg(zoom), test::burstFrame(scene, {800, 600}, {0, 0}, zoom, 1.0, false));
    s.add("other.jpg", test::detailedPhoto(800, 600, 77));
    const std::vector<qint64> ids = s.index.indexedPhotoIds();
    const std::vector<double> query = s.index.vectorOf(ids[2]);

    SearchCandidateFinder finder(s.index, s.photos);
    const std::vector<SearchCandidate> session = test::waitFor(finder.sessionOf(ids[0], query, 10, 0.02));
    ASSERT_EQ(session.size(), 2u);
    EXPECT_EQ(session[0].photoId, ids[0]);
    EXPECT_EQ(session[1].photoId, ids[1]);
    for (const SearchCandidate& member : session) {
        const auto hits = test::waitFor(s.index.search(query, 3));
        const auto hit = std::find_if(hits.begin(), hits.end(), [&](const auto& h) { return h.photoId == member.photoId; });
        ASSERT_NE(hit, hits.end());
        EXPECT_NEAR(member.result.confidence, (hit->similarity + 1.0) / 2.0, 1e-4);
    }
    EXPECT_TRUE(test::waitFor(finder.sessionOf(999, query, 10, 0.02)).empty());
}

TEST(SearchEndToEnd, AnOutlineTooLopsidedToWidenIsVerifiedAsItIsCut)
{
    MatchedSearch s;
    std::vector<QString> paths;
    for (quint32 seed = 70; seed < 73; ++seed)
        paths.push_back(s.add(QStringLiteral("photo_%1.jpg").arg(seed), test::detailedPhoto(984, 656, seed)));
    test::waitFor(s.controller.setCapturedImage(paths[1]));
    // A sliver along the right edge: widened, it would lie wholly past the still.
    s.controller.updateCropQuad({{QPointF(0.158, 0.522), QPointF(0.9995, 0.5023), QPointF(0.9995, 0.5134), QPointF(0.0796, 0.9049)}});
    test::waitFor(s.controller.executeSearch());
    EXPECT_EQ(s.controller.step(), SearchStep::results);
    EXPECT_FALSE(s.controller.errorMessage().has_value()) << qPrintable(s.controller.errorMessage().value_or(""));
}
