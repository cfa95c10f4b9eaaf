/*
 * Checks how a picture becomes the model's input tensor: scaled until its shorter side is 224,
 * cropped to a centred 224 x 224 and normalised into three colour planes. The size and crop
 * arithmetic is tested alone first, then values are looked up in tensors made from images painted
 * in memory. Later tests go through a file and compare its tensor with one made from an image in
 * memory, so both routes have to agree exactly. Failures arrive through the task that the file
 * route returns, and their full text is compared.
 */
#include "core/errors/exceptions.h"
#include "infrastructure/image/image_codec.h"
#include "infrastructure/image/image_preprocessor.h"
#include "support/task_failure.h"
#include "support/test_images.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

using namespace kavren;
using namespace kavren::test;

namespace {

// Values in one colour plane. Channel c starts at c * plane, so a whole tensor holds 3 * 50176 =
// 150528 floats.
constexpr int plane = 224 * 224;

std::vector<float> tensorOf(const QImage& image) { return ImagePreprocessor().preprocessImage({image}); }

} // namespace

// Scaled side and offset are both rounded to the nearest integer, halves up: 3000 x 4000 gives a
// height of 4000 * 224 / 3000 = 298.67, so 299, and an offset of (299 - 224) / 2 = 37.5, so 38.
TEST(ImagePreprocessor, ScalesTheShorterSideToTheTargetAndCropsTheCentre)
{
    const ImagePreprocessor preprocessor;
    const struct {
        QSize decoded;
        QSize scaled;
        QPoint origin;
    } cases[] = {
        {{300, 200}, {336, 224}, {56, 0}},  {{200, 300}, {224, 336}, {0, 56}},
        {{225, 224}, {225, 224}, {1, 0}},   {{100, 100}, {224, 224}, {0, 0}},
        {{3000, 4000}, {224, 299}, {0, 38}}, {{224, 224}, {224, 224}, {0, 0}},
        {{10000, 1}, {2240000, 224}, {1119888, 0}},
    };
    for (const auto& c : cases) {
        const QSize scaled = preprocessor.scaledSizeFor(c.decoded.width(), c.decoded.height());
        EXPECT_EQ(scaled, c.scaled) << c.decoded.width() << "x" << c.decoded.height();
        EXPECT_EQ(preprocessor.cropOriginFor(scaled), c.origin) << c.decoded.width() << "x" << c.decoded.height();
    }
}

// White fill, one black row and one mixed pixel: a swapped channel, row or column would read a
// visibly different number.
TEST(ImagePreprocessor, NormalisesEachChannelIntoItsOwnPlane)
{
    QImage image(224, 224, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int x = 0; x < 224; ++x)
        image.setPixel(x, 5, qRgb(0, 0, 0));
    image.setPixel(7, 9, qRgb(255, 0, 128));
    const auto tensor = tensorOf(image);
    ASSERT_EQ(tensor.size(), 150528u);
    const auto at = [&](int c, int y, int x) { return tensor[c * plane + y * 224 + x]; };
    EXPECT_NEAR(at(0, 0, 0), 1.9303, 1e-4);
    EXPECT_NEAR(at(1, 0, 0), 2.0749, 1e-4);
    EXPECT_NEAR(at(2, 0, 0), 2.1459, 1e-4);
    EXPECT_NEAR(at(0, 5, 100), -1.7923, 1e-4);
    EXPECT_NEAR(at(1, 5, 100), -1.7521, 1e-4);
    EXPECT_NEAR(at(2, 5, 100), -1.4802, 1e-4);
    // Red 255 and green 0 of the mixed pixel must equal what the white fill and the black row
    // gave, so a value depends on its own channel alone.
    EXPECT_EQ(at(0, 9, 7), at(0, 0, 0));
    EXPECT_EQ(at(1, 9, 7), at(1, 5, 0));
    // Worked out in double and narrowed to float once. The comparison is exact, so rounding at an
    // earlier step could fail it.
    EXPECT_EQ(at(2, 9, 7), float((128 / 255.0 - 0.40821073) / 0.27577711));
}

TEST(ImagePreprocessor, TakesTheCropFromTheScaledImage)
{
    // 225 x 224 is not scaled; the crop starts one column in, so column 0 is dropped.
    QImage image(225, 224, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < 224; ++y)
        image.setPixel(0, y, qRgb(0, 0, 0));
    // Lands at row 3, column 0 of the crop, which is index 3 * 224 of the red plane.
    image.setPixel(1, 3, qRgb(0, 0, 0));
    const auto tensor = tensorOf(image);
    EXPECT_NEAR(tensor[0], 1.9303, 1e-4);
    EXPECT_NEAR(tensor[3 * 224], -1.7923, 1e-4);

    // Grey and palette pixels read as their colour.
    QImage grey(224, 224, QImage::Format_Grayscale8);
    grey.fill(255);
    EXPECT_NEAR(tensorOf(grey)[2 * plane], 2.1459, 1e-4);
    QImage palette(100, 100, QImage::Format_Indexed8);
    palette.setColorTable({qRgb(0, 0, 0)});
    palette.fill(0);
    EXPECT_NEAR(tensorOf(palette)[plane + 500], -1.7521, 1e-4);
}

TEST(ImagePreprocessor, TensorAlwaysHasTheModelInputSize)
{
    for (const QSize size : {QSize(1, 1), QSize(1, 5000), QSize(5000, 1), QSize(640, 480), QSize(224, 1000)})
        EXPECT_EQ(tensorOf(patternImage(size.width(), size.height())).size(), 150528u);
}

TEST(ImagePreprocessor, AStripTooLongToScaleExactlyGivesItsMiddle)
{
    // Scaled exactly, ten million pixels would become 2.24 billion, more than a size holds.
    EXPECT_EQ(ImagePreprocessor().scaledSizeFor(10'000'000, 1), QSize(std::numeric_limits<int>::max(), 224));
    EXPECT_EQ(ImagePreprocessor().scaledSizeFor(1, 10'000'000), QSize(224, std::numeric_limits<int>::max()));
    // Blue, with red at the four pixels the centre crop is sampled from.
    QImage strip(10'000'000, 1, QImage::Format_RGB32);
    strip.fill(qRgb(0, 0, 255));
    // The capped width spreads each source pixel over about 215 columns, so the 224 columns of the
    // crop reach only a few pixels around the middle. Any blue in the result would mean the crop
    // was sampled off centre.
    for (int x = 4'999'998; x <= 5'000'001; ++x)
        strip.setPixel(x, 0, qRgb(255, 0, 0));
    QImage red(1, 1, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    EXPECT_EQ(tensorOf(strip), tensorOf(red));
}

TEST(ImagePreprocessor, FileTensorComesFromTheUprightJpegAndIsTheSameEveryTime)
{
    QTemporaryDir dir;
    // Stored 400 x 300 with orientation 6: decoded 300 x 400, scaled to 224 x 299, cropped at y 38.
    const QByteArray jpeg = encodeImage(patternImage(400, 300), "jpeg", 90);
    const QString path = writeFile(dir.path(), "photo.jpg", withExifOrientation(jpeg, 6));
    const auto first = test::waitFor(ImagePreprocessor().preprocessFile(path));
    const auto second = test::waitFor(ImagePreprocessor().preprocessFile(path));
    ASSERT_EQ(first.size(), 150528u);
    // Compares the bits, which is stricter than comparing floats, where 0 and -0 are equal.
    EXPECT_EQ(0, std::memcmp(first.data(), second.data(), first.size() * sizeof(float)));

    // Qt's decode of the same data without the EXIF block, turned by hand.
    const auto stored = ImageCodec::decode(jpeg);
    ASSERT_TRUE(stored);
    const QImage upright = stored->pixels.transformed(QTransform().rotate(90));
    ASSERT_EQ(upright.size(), QSize(300, 400));
    EXPECT_EQ(first, ImagePreprocessor().preprocessImage({upright}));
}

TEST(ImagePreprocessor, FormatIsRecognisedFromContentNotName)
{
    QTemporaryDir dir;
    const QString png = writeFile(dir.path(), "really_a_png.jpg", encodeImage(patternImage(64, 64), "png"));
    // PNG is lossless, so the file has to give exactly the tensor of the pattern in memory.
    EXPECT_EQ(test::waitFor(ImagePreprocessor().preprocessFile(png)), tensorOf(patternImage(64, 64)));
}

TEST(ImagePreprocessor, MissingOrUndecodableFilesFail)
{
    QTemporaryDir dir;
    const QString text = writeFile(dir.path(), "notes.jpg", "just some text");
    const QString empty = writeFile(dir.path(), "empty.jpg", {});
    const QString missing = dir.filePath("missing.jpg");
    // Three billion pixels exceed 1024 MB even at one byte each; the message adds the size and the
    // limit after the path.
    const QString huge = writeFile(dir.path(), "huge.bmp", bitmapClaiming(60000, 50000));
    EXPECT_EQ(failureText(ImagePreprocessor().preprocessFile(huge)),
              "Invalid argument(s): Unable to decode image bytes: " + huge
                  + " (image too large to decode: 60000 x 50000 pixels, over the 1024 MB limit)");
    EXPECT_EQ(failureText(ImagePreprocessor().preprocessFile(text)),
              "Invalid argument(s): Unable to decode image bytes: " + text);
    EXPECT_EQ(failureText(ImagePreprocessor().preprocessFile(empty)),
              "Invalid argument(s): Unable to decode image bytes: " + empty);
    EXPECT_EQ(failureText(ImagePreprocessor().preprocessFile(missing)),
              "Invalid argument(s): File not found: " + missing);
    // A folder exists but is not a file, so it counts as not found rather than undecodable.
    EXPECT_EQ(failureText(ImagePreprocessor().preprocessFile(dir.path())),
              "Invalid argument(s): File not found: " + dir.path());
}
