#include "presentation/widgets/image_loader.h"

#include "infrastructure/image/image_codec.h"
#include "support/test_images.h"
#include "support/wait_until.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kavren::test {
namespace {

using namespace std::chrono_literals;

TEST(ImageLoaderTest, DecodesAtTheWidthAsksOnceAndAnswersFromTheCache)
{
    QTemporaryDir folder;
    const QString photo = writeFile(folder.path(), QStringLiteral("a.jpg"), encodeImage(patternImage(256, 192, 3), "jpeg"));
    const QString missing = folder.filePath(QStringLiteral("gone.jpg"));
    const QString broken = writeFile(folder.path(), QStringLiteral("broken.jpg"), QByteArray("not an image"));
    ImageLoader loader(ImageCodec::allocationLimitMb);
    QSignalSpy loaded(&loader, &ImageLoader::loaded);
    QSignalSpy failed(&loader, &ImageLoader::failed);
    const ImageRequest tile{photo, 320, true};

    loader.request(tile);
    loader.request(tile); // already under way: not decoded twice
    loader.request({missing, 320, true});
    loader.request({broken, 320, true});
    ASSERT_TRUE(waitUntil([&] { return loaded.size() + failed.size() == 3; }, 5s));
    EXPECT_EQ(loaded.size(), 1);
    EXPECT_EQ(loaded.at(0).at(0).value<ImageRequest>(), tile);
    const QImage image = loaded.at(0).at(1).value<QImage>();
    EXPECT_EQ(image.size(), QSize(320, 240));
    QStringList failures{failed.at(0).at(0).value<ImageRequest>().path, failed.at(1).at(0).value<ImageRequest>().path};
    failures.sort();
    EXPECT_EQ(failures, (QStringList{broken, missing}));

    EXPECT_EQ(loader.cached(tile).size(), QSize(320, 240));
    EXPECT_TRUE(loader.cached({photo, 160, true}).isNull());
    EXPECT_TRUE(loader.cached({photo, 320, false}).isNull());
    loader.request(tile); // answered at once from the cache
    EXPECT_EQ(loaded.size(), 2);
}

TEST(ImageLoaderTest, OnlyATileGrowsAndATurnedPictureIsMeasuredUpright)
{
    QTemporaryDir folder;
    const QString small = writeFile(folder.path(), QStringLiteral("small.jpg"), encodeImage(patternImage(256, 192, 1), "jpeg"));
    const QString large = writeFile(folder.path(), QStringLiteral("large.jpg"), encodeImage(patternImage(800, 600, 2), "jpeg"));
    // Stored 800 x 600 with a quarter turn: 600 wide once upright.
    const QString turned = writeFile(folder.path(), QStringLiteral("turned.jpg"),
                                     withExifOrientation(encodeImage(patternImage(800, 600, 3), "jpeg"), 6));
    const struct {
        ImageRequest request;
        QSize size;
    } cases[] = {
        {{small, 320, true}, QSize(320, 240)}, {{small, 320, false}, QSize(256, 192)},
        {{large, 400, false}, QSize(400, 300)}, {{large, 400, true}, QSize(400, 300)},
        {{turned, 300, false}, QSize(300, 400)},
    };
    ImageLoader loader(ImageCodec::allocationLimitMb);
    QSignalSpy loaded(&loader, &ImageLoader::loaded);
    for (const auto& c : cases)
        loader.request(c.request);
    ASSERT_TRUE(waitUntil([&] { return loaded.size() == qsizetype(std::size(cases)); }, 5s));
    for (const auto& c : cases)
        EXPECT_EQ(loader.cached(c.request).size(), c.size) << c.request.path.toStdString() << " at " << c.request.width;
}

TEST(ImageLoaderTest, CancelledRequestsAreNeverAnswered)
{
    QTemporaryDir folder;
    std::vector<ImageRequest> requests;
    for (int i = 0; i < 12; ++i)
        requests.push_back({writeFile(folder.path(), QStringLiteral("%1.jpg").arg(i),
                                      encodeImage(patternImage(256, 192, i + 1), "jpeg")),
                            320, true});
    ImageLoader loader(ImageCodec::allocationLimitMb);
    QSignalSpy loaded(&loader, &ImageLoader::loaded);
    for (const ImageRequest& request : requests)
        loader.request(request);
    for (const ImageRequest& request : requests)
        loader.cancel(request);
    runEventLoopFor(300ms);
    // Only the decodes already given to a worker finish.
    EXPECT_GT(loaded.size(), 0);
    EXPECT_LE(loaded.size(), QThread::idealThreadCount());
    // A cancelled request may be made again.
    loader.request(requests.back());
    EXPECT_TRUE(waitUntil([&] { return loaded.last().at(0).value<ImageRequest>() == requests.back(); }, 5s));
}

} // namespace
} // namespace kavren::test
