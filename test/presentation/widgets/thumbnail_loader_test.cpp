#include "presentation/widgets/thumbnail_loader.h"

#include "support/test_images.h"
#include "support/wait_until.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kavren::test {
namespace {

using namespace std::chrono_literals;

TEST(ThumbnailLoaderTest, DecodesAtTheWidthAsksOnceAndAnswersFromTheCache)
{
    QTemporaryDir folder;
    const QString photo = writeFile(folder.path(), QStringLiteral("a.jpg"), encodeImage(patternImage(256, 192, 3), "jpeg"));
    const QString missing = folder.filePath(QStringLiteral("gone.jpg"));
    const QString broken = writeFile(folder.path(), QStringLiteral("broken.jpg"), QByteArray("not an image"));
    ThumbnailLoader loader;
    QSignalSpy loaded(&loader, &ThumbnailLoader::loaded);
    QSignalSpy failed(&loader, &ThumbnailLoader::failed);

    loader.request(photo, 320);
    loader.request(photo, 320); // already under way: not decoded twice
    loader.request(missing, 320);
    loader.request(broken, 320);
    ASSERT_TRUE(waitUntil([&] { return loaded.size() + failed.size() == 3; }, 5s));
    EXPECT_EQ(loaded.size(), 1);
    EXPECT_EQ(loaded.at(0).at(0).toString(), photo);
    const QImage image = loaded.at(0).at(1).value<QImage>();
    EXPECT_EQ(image.size(), QSize(320, 240));
    QStringList failures{failed.at(0).at(0).toString(), failed.at(1).at(0).toString()};
    failures.sort();
    EXPECT_EQ(failures, (QStringList{broken, missing}));

    EXPECT_EQ(loader.cached(photo, 320).size(), QSize(320, 240));
    EXPECT_TRUE(loader.cached(photo, 160).isNull());
    loader.request(photo, 320); // answered at once from the cache
    EXPECT_EQ(loaded.size(), 2);
}

TEST(ThumbnailLoaderTest, DroppedRequestsAreNeverAnswered)
{
    QTemporaryDir folder;
    QStringList photos;
    for (int i = 0; i < 12; ++i)
        photos << writeFile(folder.path(), QStringLiteral("%1.jpg").arg(i), encodeImage(patternImage(256, 192, i + 1), "jpeg"));
    ThumbnailLoader loader;
    QSignalSpy loaded(&loader, &ThumbnailLoader::loaded);
    for (const QString& photo : photos)
        loader.request(photo, 320);
    for (const QString& photo : photos)
        loader.cancel(photo, 320);
    runEventLoopFor(300ms);
    // Only the decodes already given to a worker finish.
    EXPECT_GT(loaded.size(), 0);
    EXPECT_LE(loaded.size(), QThread::idealThreadCount());
    // A dropped request may be made again.
    loader.request(photos.last(), 320);
    EXPECT_TRUE(waitUntil([&] { return loaded.last().at(0).toString() == photos.last(); }, 5s));
}

} // namespace
} // namespace kavren::test
