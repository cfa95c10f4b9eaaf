#include "indexer_harness.h"

#include "support/log_capture.h"

#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

using namespace kavren;
using namespace kavren::test;

namespace {

std::vector<qint64> sorted(std::vector<qint64> ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}

QString corruptImageError(const QString& path)
{
    return QStringLiteral("Exception: Unsupported or corrupt image format: ") + path;
}

} // namespace

TEST(LibraryIndexerPipeline, WithTheModelEveryPhotoGetsItsVectorAndAnUndecodableJpgFails)
{
    IndexerHarness h(50, Model::test);
    ASSERT_TRUE(h.embedding->isModelLoaded());
    const LibraryRoot root = h.addRootWithPhotos("archive", 3);
    const QString broken = writeFile(root.path, "broken.jpg", "these bytes are no picture");
    LogCapture log;

    h.run();

    const Photo failed = h.photoAt(broken);
    EXPECT_EQ(failed.status, PhotoStatus::failed);
    EXPECT_EQ(failed.errorMessage, corruptImageError(broken));
    EXPECT_TRUE(log.contains("Failed to index photo " + broken + ": " + corruptImageError(broken)));

    std::vector<qint64> indexedIds;
    for (const Photo& photo : h.allPhotos()) {
        if (photo.filePath == broken)
            continue;
        EXPECT_EQ(photo.status, PhotoStatus::indexed);
        ASSERT_TRUE(photo.fileHash.has_value());
        EXPECT_EQ(photo.embeddingKey, "emb_" + photo.fileHash->left(16));
        // The verification copy comes from the same decode.
        EXPECT_TRUE(h.copies.isCurrent(photo.filePath));
        indexedIds.push_back(*photo.id);
    }
    EXPECT_EQ(sorted(h.index.indexedPhotoIds()), sorted(indexedIds));
    EXPECT_FALSE(QFile::exists(h.copies.copyPath(broken)));
}

TEST(LibraryIndexerPipeline, AThousandPhotoRunLosesNone)
{
    IndexerHarness h(50, Model::test);
    const LibraryRoot root = h.addRootWithPhotos("archive", 1000);
    QStringList broken;
    for (int i = 0; i < 3; ++i)
        broken << writeFile(root.path, QStringLiteral("broken%1.jpg").arg(i), "no picture");
    // A pause and resume in the middle of the run.
    h.photos.afterCompleted = [&] {
        if (h.photos.completed == 400) {
            h.indexer->pause();
            QTimer::singleShot(300, [&] { h.indexer->resume(); });
        }
    };

    h.run();

    std::vector<qint64> withVector;
    int failed = 0;
    for (const Photo& photo : h.allPhotos()) {
        if (photo.status == PhotoStatus::failed) {
            ++failed;
            EXPECT_TRUE(broken.contains(photo.filePath)) << photo.filePath.toStdString();
            continue;
        }
        ASSERT_EQ(photo.status, PhotoStatus::indexed) << photo.filePath.toStdString();
        if (photo.embeddingKey)
            withVector.push_back(*photo.id);
    }
    EXPECT_EQ(failed, 3);
    EXPECT_EQ(withVector.size(), 1000u);
    // Exactly one vector per indexed photo, and nothing else in the index.
    EXPECT_EQ(sorted(h.index.indexedPhotoIds()), sorted(withVector));

    LocalVectorIndexService reloaded;
    test::waitFor(reloaded.initialize(AppPaths::vectorIndexPath()));
    EXPECT_EQ(sorted(reloaded.indexedPhotoIds()), sorted(withVector));
}
