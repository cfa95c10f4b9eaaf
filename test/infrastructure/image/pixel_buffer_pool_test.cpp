#include "infrastructure/image/pixel_buffer_pool.h"

#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace kavren;

namespace {

// A picture of about the given number of megabytes at four bytes a pixel, one row 4 KB.
QSize megabytes(int mb)
{
    return {1024, mb * 256};
}

QImage pooled(QSize size)
{
    return PixelBufferPool::image(size, QImage::Format_RGB32);
}

class PixelBufferPoolTest : public ::testing::Test {
protected:
    void SetUp() override { PixelBufferPool::releaseUnused(); }
    void TearDown() override { PixelBufferPool::releaseUnused(); }
};

} // namespace

TEST_F(PixelBufferPoolTest, APictureGoneLeavesItsMemoryToTheNextOfASimilarSize)
{
    const uchar* first = nullptr;
    {
        const QImage image = pooled(megabytes(12));
        ASSERT_FALSE(image.isNull());
        first = image.constBits();
        const QImage copy = image; // the memory comes back only when the last copy is gone
    }
    const struct {
        const char* name;
        QSize size;
        QImage::Format format;
        bool sameMemory;
    } cases[] = {
        {"the same picture again", megabytes(12), QImage::Format_RGB32, true},
        {"another shape of as many bytes", {3072, 1024}, QImage::Format_RGB32, true},
        {"greyscale rows of an odd width", {3001, 4000}, QImage::Format_Grayscale8, true},
        {"a picture of 7 MB", megabytes(7), QImage::Format_RGB32, true},
        {"a picture of less than half the size", megabytes(5), QImage::Format_RGB32, false},
        {"a bigger picture", megabytes(13), QImage::Format_RGB32, false},
    };
    for (const auto& c : cases) {
        const QImage image = PixelBufferPool::image(c.size, c.format);
        ASSERT_FALSE(image.isNull()) << c.name;
        EXPECT_EQ(image.size(), c.size) << c.name;
        EXPECT_EQ(image.format(), c.format) << c.name;
        // Laid out as a fresh picture would be, so nothing downstream can tell the difference.
        EXPECT_EQ(image.bytesPerLine(), QImage(c.size.width(), 1, c.format).bytesPerLine()) << c.name;
        EXPECT_EQ(image.constBits() == first, c.sameMemory) << c.name;
    }
}

TEST_F(PixelBufferPoolTest, MemoryInUseIsNeverHandedOutTwice)
{
    QImage held = pooled(megabytes(8));
    held.fill(0xFF112233);
    const QImage other = pooled(megabytes(8));
    EXPECT_NE(other.constBits(), held.constBits());

    // A picture changed while a copy of it is held gets memory of its own, as any QImage does.
    QImage copy = held;
    copy.fill(0xFF445566);
    EXPECT_NE(copy.constBits(), held.constBits());
    EXPECT_EQ(held.pixel(5, 5), 0xFF112233);
}

TEST_F(PixelBufferPoolTest, SmallPicturesAndBadRequestsTakeNothingFromThePool)
{
    const QImage small = pooled({100, 100});
    ASSERT_FALSE(small.isNull());
    EXPECT_EQ(small.size(), QSize(100, 100));
    EXPECT_TRUE(pooled({0, 100}).isNull());
    EXPECT_TRUE(PixelBufferPool::image(megabytes(8), QImage::Format_Invalid).isNull());
}

TEST_F(PixelBufferPoolTest, PicturesComeAndGoOnManyThreadsWithoutSharingMemory)
{
    std::atomic<int> clashes = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &clashes] {
            for (int round = 0; round < 20; ++round) {
                QImage image = pooled(megabytes(4 + (t + round) % 3));
                const QRgb mark = qRgb(t, round, 7);
                image.fill(mark);
                std::this_thread::yield();
                for (int y = 0; y < image.height(); y += 97)
                    if (image.pixel(y % image.width(), y) != mark)
                        ++clashes;
                // Given up on another thread, as a decoded picture returned by a worker is.
                if (round % 4 == 0)
                    QtConcurrent::run([image = std::move(image)] {}).waitForFinished();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(clashes, 0);
}
