/*
 * Pins down the exact pixels and sizes that resizing gives. Small hand-made images go in and the
 * results are read back as rows of numbers, which fixes where each destination pixel samples, how
 * it rounds and which formats are interpolated. The orientation a decoded image still carries is
 * checked against Qt's own reader. The last tests cover sizes derived from one given side and the
 * resizing of a region alone.
 */
#include "infrastructure/image/image_codec.h"
#include "infrastructure/image/image_resizer.h"
#include "support/test_images.h"

#include <QBuffer>
#include <QImageReader>

#include <gtest/gtest.h>

using namespace kavren;
using namespace kavren::test;

namespace {

// The width comes from the first row, so there must be at least one row and none shorter than the
// first.
QImage greyRows(const std::vector<std::vector<int>>& rows)
{
    QImage image(int(rows[0].size()), int(rows.size()), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(rows[y][x], rows[y][x], rows[y][x]));
    return image;
}

std::vector<std::vector<int>> redRows(const QImage& image)
{
    std::vector<std::vector<int>> rows(image.height());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            rows[y].push_back(qRed(image.pixel(x, y)));
    return rows;
}

} // namespace

TEST(ImageResizer, BilinearSamplesWithoutHalfPixelOffsetAndClampsTheFarNeighbours)
{
    // Destination x reads source x * 2 / 4 (0, 0.5, 1, 1.5); past the last column it repeats it.
    EXPECT_EQ(redRows(ImageResizer::resize({greyRows({{0, 100}})}, QSize(4, 1))),
              (std::vector<std::vector<int>>{{0, 50, 100, 100}}));
    // Positions 0, 2/3 and 4/3 on both axes; results rounded to the nearest integer.
    EXPECT_EQ(redRows(ImageResizer::resize({greyRows({{0, 100}, {200, 50}})}, QSize(3, 3))),
              (std::vector<std::vector<int>>{{0, 67, 100}, {133, 89, 67}, {200, 100, 50}}));
    // Shrinking reads the top-left source of each step.
    EXPECT_EQ(redRows(ImageResizer::resize({greyRows({{10, 20, 30, 40}, {50, 60, 70, 80}})}, QSize(2, 1))),
              (std::vector<std::vector<int>>{{10, 30}}));
}

TEST(ImageResizer, EveryChannelAndGreyImagesAreInterpolated)
{
    QImage colour(2, 1, QImage::Format_ARGB32);
    colour.setPixel(0, 0, qRgba(0, 100, 200, 0));
    colour.setPixel(1, 0, qRgba(100, 0, 50, 255));
    const QImage scaled = ImageResizer::resize({colour}, QSize(4, 1));
    EXPECT_EQ(scaled.format(), QImage::Format_ARGB32);
    // Destination 1 samples position 0.5, halfway between the two pixels. Alpha becomes 127.5,
    // rounded to 128, and the colours are averaged without being weighted by alpha: the fully
    // transparent pixel still contributes its blue, (200 + 50) / 2 = 125.
    EXPECT_EQ(scaled.pixel(1, 0), qRgba(50, 50, 125, 128));

    QImage grey(2, 1, QImage::Format_Grayscale8);
    grey.scanLine(0)[0] = 0;
    grey.scanLine(0)[1] = 9;
    const QImage greyScaled = ImageResizer::resize({grey}, QSize(4, 1));
    EXPECT_EQ(greyScaled.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(greyScaled.constScanLine(0)[1], 5);
}

// Indexes can't be blended, since the entry between two others may be an unrelated colour. The
// source position is rounded down instead: for 4 to 6 pixels, x * 4 / 6 picks 0, 0, 1, 2, 2, 3.
TEST(ImageResizer, PaletteImagesUseNearestNeighbour)
{
    QImage palette(4, 1, QImage::Format_Indexed8);
    palette.setColorTable({qRgb(0, 0, 0), qRgb(90, 0, 0), qRgb(180, 0, 0), qRgb(255, 0, 0)});
    for (int x = 0; x < 4; ++x)
        palette.scanLine(0)[x] = uchar(x);
    const QImage down = ImageResizer::resize({palette}, QSize(2, 1));
    EXPECT_EQ(down.format(), QImage::Format_Indexed8);
    EXPECT_EQ(redRows(down), (std::vector<std::vector<int>>{{0, 180}}));
    EXPECT_EQ(redRows(ImageResizer::resize({palette}, QSize(6, 1))),
              (std::vector<std::vector<int>>{{0, 0, 90, 180, 180, 255}}));
}

TEST(ImageResizer, SameSizeIsAnUnchangedCopy)
{
    const QImage source = patternImage(37, 23);
    EXPECT_EQ(ImageResizer::resize({source}, QSize(37, 23)), source);
    EXPECT_EQ(ImageResizer::upright({source}), source);
}

TEST(ImageResizer, KeptOrientationIsAppliedAsQtWouldApplyIt)
{
    // The sides differ, so a quarter turn that failed to swap them would show in the size.
    const QImage source = patternImage(30, 20);
    const QImageIOHandler::Transformation transformations[] = {
        QImageIOHandler::TransformationNone,      QImageIOHandler::TransformationMirror,
        QImageIOHandler::TransformationFlip,      QImageIOHandler::TransformationRotate180,
        QImageIOHandler::TransformationRotate90,  QImageIOHandler::TransformationMirrorAndRotate90,
        QImageIOHandler::TransformationFlipAndRotate90, QImageIOHandler::TransformationRotate270,
    };
    for (const auto transformation : transformations) {
        // TIFF data keeps its orientation through decoding, which leaves the turning to the
        // resizer.
        const QByteArray tiff = encodeImage(source, "tiff", -1, transformation);
        const auto decoded = ImageCodec::decode(tiff);
        ASSERT_TRUE(decoded);
        QBuffer buffer;
        buffer.setData(tiff);
        // The reader opens the closed buffer itself and reads from it, so the buffer has to
        // outlive it.
        QImageReader reader(&buffer);
        // Off by default in Qt; without it the expected image would stay as stored.
        reader.setAutoTransform(true);
        const QImage expected = reader.read().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(ImageResizer::upright(*decoded), expected) << int(transformation);
        EXPECT_EQ(ImageResizer::uprightSize(*decoded), expected.size()) << int(transformation);
    }
}

TEST(ImageResizer, OneGivenSideKeepsTheUprightAspectRatio)
{
    // The pixels of these images are never filled in, as only the resulting sizes are looked at.
    const DecodedImage landscape{QImage(4000, 3000, QImage::Format_RGB32)};
    EXPECT_EQ(ImageResizer::resizeToWidth(landscape, 256).size(), QSize(256, 192));
    const DecodedImage portrait{QImage(3000, 4000, QImage::Format_RGB32)};
    EXPECT_EQ(ImageResizer::resizeToHeight(portrait, 256).size(), QSize(192, 256));
    // Stored sideways: 256 goes to the side that was the longer one in storage.
    const DecodedImage sideways{QImage(4000, 3000, QImage::Format_RGB32), 6};
    // Orientation 6 makes the picture 3000 x 4000 upright, so a width of 256 gives a height of
    // 4000 * 256 / 3000 = 341.
    EXPECT_EQ(ImageResizer::resizeToWidth(sideways, 256).size(), QSize(256, 341));
    // A sliver keeps at least one pixel.
    const DecodedImage sliver{QImage(3000, 2, QImage::Format_RGB32)};
    EXPECT_EQ(ImageResizer::resizeToWidth(sliver, 256).size(), QSize(256, 1));
}

// The region is given in coordinates of the resized image, and sampling positions must still
// follow from the full size. Orientation 8 adds a quarter turn, so rows and columns of the source
// swap roles as well.
TEST(ImageResizer, ARegionIsThatPartOfTheFullResize)
{
    const DecodedImage source{patternImage(123, 77), 8};
    const QSize size(300, 211);
    const QRect region(41, 17, 100, 90);
    EXPECT_EQ(ImageResizer::resize(source, size, region), ImageResizer::resize(source, size).copy(region));
}
