#include "application/search/search_controller.h"
#include "infrastructure/ai/onnx_embedding_service.h"
#include "infrastructure/camera/qt_camera_service.h"
#include "infrastructure/image/image_cropper_service.h"
#include "infrastructure/repositories/sqlite_library_repository.h"
#include "infrastructure/repositories/sqlite_photo_repository.h"
#include "infrastructure/vector/local_vector_index_service.h"
#include "support/fake_camera_capture_facility.h"
#include "support/no_desktop.h"
#include "support/photographed_print.h"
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
