#include "core/utils/file_contents.h"
#include "infrastructure/image/image_codec.h"
#include "infrastructure/image/image_preprocessor.h"
#include "infrastructure/image/turbo_jpeg_decoder.h"
#include "support/test_images.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>
#include <turbojpeg.h>

using namespace kavren;
using namespace kavren::test;

namespace {

// Distance of two colours, largest channel difference.
int colourDistance(QRgb a, QRgb b)
{
    return std::max({qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b))});
}

// A picture whose four quadrants have clearly different colours, to follow where each one goes.
QImage quadrants(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, x < width / 2 ? (y < height / 2 ? qRgb(220, 30, 30) : qRgb(30, 220, 30))
                                               : (y < height / 2 ? qRgb(30, 30, 220) : qRgb(230, 230, 40)));
    return image;
}

// An 8-bit run-length bitmap of width x height, every row one run of colour 7.
QByteArray runLengthBitmap(int width, int height)
{
    QByteArray palette;
    for (int i = 0; i < 256; ++i)
        palette += QByteArray(1, char(i)) + char(255 - i) + char(i / 2) + '\0';
    QByteArray rows;
    for (int y = 0; y < height; ++y)
        rows += QByteArray(1, char(width)) + '\x07' + '\0' + '\0';
    rows += QByteArray("\0\1", 2);
    const int pixelOffset = 14 + 40 + palette.size();
    QByteArray file(14 + 40, '\0');
    file[0] = 'B';
    file[1] = 'M';
    qToLittleEndian<quint32>(pixelOffset + rows.size(), file.data() + 2);
    qToLittleEndian<quint32>(pixelOffset, file.data() + 10);
    qToLittleEndian<quint32>(40, file.data() + 14);
    qToLittleEndian<qint32>(width, file.data() + 18);
    qToLittleEndian<qint32>(height, file.data() + 22);
    qToLittleEndian<quint16>(1, file.data() + 26);
    qToLittleEndian<quint16>(8, file.data() + 28);
    qToLittleEndian<quint32>(1, file.data() + 30); // RLE8
    qToLittleEndian<quint32>(256, file.data() + 46);
    return file + palette + rows;
}

// The picture as Qt's own reader gives it, a JPEG turned upright by its EXIF orientation.
QImage readByQt(const QByteArray& data)
{
    QBuffer buffer;
    buffer.setData(data);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    return reader.read();
}

// A picture with notes that a JPEG carries: a comment, a print density and a colour space.
QImage annotated(QImage picture)
{
    picture.setText(QStringLiteral("Studio"), QStringLiteral("Orbisk"));
    picture.setDotsPerMeterX(11811);
    picture.setDotsPerMeterY(3937);
    picture.setColorSpace(QColorSpace(QColorSpace::AdobeRgb));
    return picture;
}

void expectSameNotes(const QImage& actual, const QImage& expected)
{
    EXPECT_EQ(actual.textKeys(), expected.textKeys());
    for (const QString& key : expected.textKeys())
        EXPECT_EQ(actual.text(key), expected.text(key)) << qPrintable(key);
    EXPECT_EQ(actual.dotsPerMeterX(), expected.dotsPerMeterX());
    EXPECT_EQ(actual.dotsPerMeterY(), expected.dotsPerMeterY());
    EXPECT_EQ(actual.colorSpace(), expected.colorSpace());
}

} // namespace

TEST(ImageCodec, DecodesEveryLibraryFormatFromItsContent)
{
    const QImage source = patternImage(64, 48);
    for (const char* format : {"jpeg", "png", "webp", "tiff", "bmp"}) {
        const auto decoded = ImageCodec::decode(encodeImage(source, format, 95));
        ASSERT_TRUE(decoded) << format;
        EXPECT_EQ(decoded->pixels.size(), QSize(64, 48)) << format;
        EXPECT_EQ(decoded->orientation, 1) << format;
        EXPECT_LE(colourDistance(decoded->pixels.pixel(10, 10), source.pixel(10, 10)), 12) << format;
    }
}

TEST(ImageCodec, PixelsComeInEightBitLayouts)
{
    QImage palette = patternImage(16, 16).convertToFormat(QImage::Format_Indexed8);
    QImage deep = patternImage(16, 16).convertToFormat(QImage::Format_RGBA64);
    QImage grey = patternImage(16, 16).convertToFormat(QImage::Format_Grayscale8);
    QImage mono = patternImage(16, 16).convertToFormat(QImage::Format_Mono);
    const struct {
        QByteArray data;
        QImage::Format expected;
    } cases[] = {
        {encodeImage(palette, "png"), QImage::Format_Indexed8},
        {encodeImage(palette, "bmp"), QImage::Format_Indexed8},
        {encodeImage(mono, "png"), QImage::Format_Indexed8},
        {encodeImage(deep, "png"), QImage::Format_ARGB32},
        {encodeImage(grey, "jpeg"), QImage::Format_Grayscale8},
        {encodeImage(grey.convertToFormat(QImage::Format_Grayscale16), "png"), QImage::Format_Grayscale8},
        {encodeImage(patternImage(16, 16).convertToFormat(QImage::Format_ARGB32), "tiff"), QImage::Format_ARGB32},
    };
    for (const auto& c : cases) {
        const auto decoded = ImageCodec::decode(c.data);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->pixels.format(), c.expected);
    }
}

TEST(ImageCodec, JpegIsTurnedUprightByItsExifOrientation)
{
    const QByteArray jpeg = encodeImage(quadrants(80, 60), "jpeg", 95);
    // Where the stored top-left (red) quadrant ends up, by orientation.
    const struct {
        int orientation;
        QSize size;
        QPoint red;
    } cases[] = {
        {1, {80, 60}, {10, 10}}, {2, {80, 60}, {70, 10}}, {3, {80, 60}, {70, 50}}, {4, {80, 60}, {10, 50}},
        {5, {60, 80}, {10, 10}}, {6, {60, 80}, {50, 10}}, {7, {60, 80}, {50, 70}}, {8, {60, 80}, {10, 70}},
    };
    for (const auto& c : cases) {
        const auto decoded = ImageCodec::decode(withExifOrientation(jpeg, c.orientation));
        ASSERT_TRUE(decoded) << c.orientation;
        EXPECT_EQ(decoded->pixels.size(), c.size) << c.orientation;
        EXPECT_EQ(decoded->orientation, 1) << c.orientation;
        EXPECT_LE(colourDistance(decoded->pixels.pixel(c.red), qRgb(220, 30, 30)), 20) << c.orientation;
    }
}

TEST(ImageCodec, OtherFormatsKeepTheirOrientationUnapplied)
{
    const auto decoded =
        ImageCodec::decode(encodeImage(quadrants(80, 60), "tiff", -1, QImageIOHandler::TransformationRotate90));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->pixels.size(), QSize(80, 60));
    EXPECT_EQ(decoded->orientation, 6);
    EXPECT_EQ(decoded->pixels.pixel(10, 10), qRgb(220, 30, 30));
}

TEST(ImageCodec, AHundredMegapixelPictureDecodes)
{
    QImage big(10000, 10000, QImage::Format_RGB32);
    big.fill(QColor(40, 90, 160));
    const auto decoded = ImageCodec::decode(encodeImage(big, "jpeg", 50));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->pixels.size(), QSize(10000, 10000));
}

TEST(ImageCodec, BadDataIsADecodeFailure)
{
    const QByteArray jpeg = encodeImage(patternImage(400, 300), "jpeg", 90);
    const QByteArray bmp = encodeImage(patternImage(400, 300), "bmp");

    const struct {
        const char* name;
        QByteArray data;
    } cases[] = {
        {"empty", {}},
        {"text", "This is not an image, just a note named like one."},
        {"gif", QByteArray("GIF89a\x01\0\x01\0\0\0\0;", 14)},
        {"jpeg cut at three quarters", jpeg.left(jpeg.size() * 3 / 4)},
        {"jpeg without its end marker", jpeg.left(jpeg.size() - 2)},
        {"jpeg header only", jpeg.left(300)},
        {"png cut in half", [] { const QByteArray p = encodeImage(patternImage(400, 300), "png"); return p.left(p.size() / 2); }()},
        {"tiff cut in half", [] { const QByteArray t = encodeImage(patternImage(400, 300), "tiff"); return t.left(t.size() / 2); }()},
        {"webp cut in half", [] { const QByteArray w = encodeImage(patternImage(400, 300), "webp"); return w.left(w.size() / 2); }()},
        {"bmp cut at three quarters", bmp.left(bmp.size() * 3 / 4)},
        {"bmp header only", bmp.left(20)},
        {"bmp as large as allowed, without its rows", bitmapClaiming(16384, 16384)},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(ImageCodec::decode(c.data)) << c.name;
}

TEST(ImageCodec, BitmapStoredTopDownDecodesTheRightWayUp)
{
    // Qt writes rows from the bottom up; the same rows stored from the top down, with the
    // negative height that says so.
    const QByteArray bottomUp = encodeImage(quadrants(80, 60), "bmp");
    const qint32 pixelOffset = qFromLittleEndian<qint32>(bottomUp.constData() + 10);
    const qsizetype rowBytes = (bottomUp.size() - pixelOffset) / 60;
    QByteArray topDown = bottomUp.left(pixelOffset);
    for (int row = 59; row >= 0; --row)
        topDown += bottomUp.mid(pixelOffset + row * rowBytes, rowBytes);
    qToLittleEndian<qint32>(-60, topDown.data() + 22);

    const auto decoded = ImageCodec::decode(topDown);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->pixels, ImageCodec::decode(bottomUp)->pixels);
    EXPECT_EQ(decoded->pixels.pixel(10, 10), qRgb(220, 30, 30));
}

TEST(ImageCodec, AHeaderClaimingMorePixelDataThanTheLimitIsRefusedBeforeDecoding)
{
    // A small JPEG whose frame header claims 65000 x 60000 pixels.
    QByteArray hugeJpeg = encodeImage(patternImage(16, 16), "jpeg", 90);
    const qsizetype sof = hugeJpeg.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(sof, 0);
    qToBigEndian<quint16>(60000, hugeJpeg.data() + sof + 5);
    qToBigEndian<quint16>(65000, hugeJpeg.data() + sof + 7);

    // libjpeg itself refuses sides beyond 65,500 pixels without saying how large they are.
    QByteArray widestJpeg = hugeJpeg;
    qToBigEndian<quint16>(65535, widestJpeg.data() + sof + 5);
    qToBigEndian<quint16>(65535, widestJpeg.data() + sof + 7);

    // Sent in several scans, a JPEG keeps all its coefficients while it decodes: 13000 x 13000
    // pixels take 676 MB, their coefficients at least 507 MB more.
    QByteArray progressive;
    {
        QBuffer buffer(&progressive);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setProgressiveScanWrite(true);
        ASSERT_TRUE(writer.write(patternImage(16, 16)));
    }
    const qsizetype sof2 = progressive.indexOf(QByteArray("\xFF\xC2", 2));
    ASSERT_GT(sof2, 0);
    qToBigEndian<quint16>(13000, progressive.data() + sof2 + 5);
    qToBigEndian<quint16>(13000, progressive.data() + sof2 + 7);

    const struct {
        const char* name;
        QByteArray data;
        QSize declared;
    } cases[] = {
        {"jpeg", hugeJpeg, {65000, 60000}},
        {"progressive jpeg with its coefficients", progressive, {13000, 13000}},
        {"jpeg beyond libjpeg's largest side", widestJpeg, {65535, 65535}},
        {"bmp", bitmapClaiming(60000, 60000), {60000, 60000}},
        // One pixel over 1024 MB at four bytes a pixel.
        {"bmp just over the limit", bitmapClaiming(16385, 16384), {16385, 16384}},
    };
    for (const auto& c : cases) {
        try {
            ImageCodec::decode(c.data);
            ADD_FAILURE() << c.name << " was not refused";
        } catch (const ImageTooLargeError& error) {
            EXPECT_EQ(error.declaredSize(), c.declared) << c.name;
            EXPECT_EQ(error.toString(), QStringLiteral("image too large to decode: %1 x %2 pixels, over the 1024 MB limit")
                                            .arg(c.declared.width())
                                            .arg(c.declared.height()));
        }
    }
}

TEST(ImageCodec, EncodesJpegAtTheGivenQuality)
{
    const QImage source = patternImage(120, 90);
    const QByteArray fine = ImageCodec::encodeJpeg(source, 95);
    const QByteArray coarse = ImageCodec::encodeJpeg(source, 20);
    EXPECT_GT(fine.size(), coarse.size());
    const auto decoded = ImageCodec::decode(fine);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->pixels.size(), QSize(120, 90));
}

TEST(ImageCodec, MangledDataNeverBreaksTheDecoderAndAlwaysDecodesAlike)
{
    std::vector<QByteArray> inputs;
    quint32 state = 7;
    const auto next = [&state] { return state = state * 1664525u + 1013904223u; };
    for (const char* format : {"jpeg", "png", "webp", "tiff", "bmp"}) {
        const QByteArray good = encodeImage(patternImage(64, 48, 3), format, 80);
        for (int i = 0; i < 40; ++i) {
            QByteArray mangled = good;
            for (int flips = 1 + next() % 8; flips > 0; --flips)
                mangled[next() % mangled.size()] = char(next() >> 24);
            if (i % 4 == 0)
                mangled.truncate(next() % mangled.size());
            inputs.push_back(mangled);
        }
    }
    // Run-length data that stops before the picture is complete.
    const QByteArray bitmap = runLengthBitmap(64, 64);
    inputs.push_back(bitmap.left(bitmap.size() - 200));

    for (const QByteArray& data : inputs) {
        const auto first = ImageCodec::decode(data);
        // Leave other content in freed memory between the two decodes.
        QImage(256, 256, QImage::Format_RGB32).fill(0xDEADBEEF);
        const auto second = ImageCodec::decode(data);
        ASSERT_EQ(bool(first), bool(second));
        if (first) {
            EXPECT_EQ(first->pixels, second->pixels);
            EXPECT_EQ(ImagePreprocessor().preprocessImage(*first).size(), 150528u);
        }
    }
    const auto cut = ImageCodec::decode(bitmap.left(bitmap.size() - 200));
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->pixels.pixelIndex(0, 0), 0);
    EXPECT_EQ(cut->pixels.pixelIndex(0, 63), 7);
}

TEST(ImageCodec, JpegTurnsUprightExactlyAsQtsOwnReaderDoes)
{
    // Large enough to be turned in pooled memory; in colour and in grey.
    const QImage colour = annotated(patternImage(1100, 1000, 4));
    for (const QImage& picture : {colour, colour.convertToFormat(QImage::Format_Grayscale8)}) {
        const QByteArray jpeg = encodeImage(picture, "jpeg", 90);
        for (int orientation = 1; orientation <= 8; ++orientation) {
            SCOPED_TRACE(testing::Message() << "format " << picture.format() << ", orientation " << orientation);
            const QByteArray data = withExifOrientation(jpeg, orientation);
            const QImage expected = readByQt(data);
            ASSERT_EQ(expected.text(QStringLiteral("Studio")), QStringLiteral("Orbisk"));
            const auto decoded = ImageCodec::decode(data);
            ASSERT_TRUE(decoded);
            EXPECT_EQ(decoded->orientation, 1);
            EXPECT_EQ(decoded->pixels, expected);
            expectSameNotes(decoded->pixels, expected);
        }
    }
}

TEST(ImageCodec, LargePicturesDecodedOneAfterAnotherKeepTheirOwnPixelsAndNotes)
{
    for (const char* format : {"jpeg", "png", "tiff", "webp", "bmp"}) {
        SCOPED_TRACE(format);
        // Large enough that their memory is used again from one decode to the next.
        const QByteArray first = encodeImage(annotated(patternImage(1200, 900, 1)), format, 90);
        const QByteArray second = encodeImage(patternImage(1200, 900, 2), format, 90);
        const QImage expectedFirst = readByQt(first);
        const QImage expectedSecond = readByQt(second);
        const auto same = [](const std::optional<DecodedImage>& decoded, const QImage& expected) {
            ASSERT_TRUE(decoded);
            EXPECT_EQ(decoded->pixels, expected.convertToFormat(decoded->pixels.format()));
            expectSameNotes(decoded->pixels, expected);
        };
        {
            const auto a = ImageCodec::decode(first);
            const auto b = ImageCodec::decode(second); // while the first is still held
            same(a, expectedFirst);
            same(b, expectedSecond);
        }
        // Each time into the memory the one before left behind.
        for (int round = 0; round < 2; ++round) {
            same(ImageCodec::decode(first), expectedFirst);
            same(ImageCodec::decode(second), expectedSecond);
        }
    }
}

// The memory a decode will hold is known from the header: the file, the pixels at four bytes each,
// twice for a JPEG that turns, and libjpeg's coefficients for a progressive one.
TEST(ImageCodec, DecodingBytesComeFromTheHeader)
{
    QTemporaryDir dir;
    const auto fileOf = [&](const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        return path;
    };
    const QByteArray jpeg = encodeImage(quadrants(800, 600), "jpeg", 90);
    const QByteArray png = encodeImage(quadrants(300, 200), "png");
    QBuffer progressiveData;
    progressiveData.open(QIODevice::WriteOnly);
    QImageWriter progressiveWriter(&progressiveData, "jpeg");
    progressiveWriter.setProgressiveScanWrite(true);
    ASSERT_TRUE(progressiveWriter.write(quadrants(800, 600)));
    const QByteArray progressive = progressiveData.data();
    const QByteArray turned = withExifOrientation(jpeg, 6);

    const qint64 pixels = 800 * 600 * 4;
    EXPECT_EQ(ImageCodec::decodingBytes(fileOf("a.jpg", jpeg)), jpeg.size() + pixels);
    EXPECT_EQ(ImageCodec::decodingBytes(fileOf("b.jpg", turned)), turned.size() + 2 * pixels);
    EXPECT_GT(ImageCodec::decodingBytes(fileOf("c.jpg", progressive)), progressive.size() + pixels);
    EXPECT_EQ(ImageCodec::decodingBytes(fileOf("d.png", png)), png.size() + 300 * 200 * 4);
    EXPECT_EQ(ImageCodec::decodingBytes(fileOf("e.jpg", "no picture")), 10);
    EXPECT_EQ(ImageCodec::decodingBytes(dir.filePath("missing.jpg")), 0);
}

namespace {

// A JPEG encoded by libjpeg-turbo itself from the picture's pixels taken as CMYK.
QByteArray cmykJpeg(const QImage& picture)
{
    const QImage pixels = picture.convertToFormat(QImage::Format_RGB32);
    tjhandle handle = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const int failed = tjCompress2(handle, pixels.constBits(), pixels.width(), int(pixels.bytesPerLine()),
                                   pixels.height(), TJPF_CMYK, &out, &size, TJSAMP_444, 90, 0);
    QByteArray jpeg = failed ? QByteArray() : QByteArray(reinterpret_cast<const char*>(out), qsizetype(size));
    tjFree(out);
    tjDestroy(handle);
    return jpeg;
}

QByteArray fixture(const char* name)
{
    return readFileContents(QStringLiteral(KAVREN_TEST_FIXTURES "/images/") + QLatin1String(name));
}

} // namespace

// The JPEGs libjpeg-turbo decodes for the indexer give exactly the pixels and notes of Qt's reader
// (same library, accurate DCT, smooth upsampling); CMYK is left to Qt's reader.
TEST(ImageCodec, JpegDecodesPixelForPixelAsQtsReader)
{
    const struct {
        const char* name;
        QByteArray data;
        bool byTurbo;
    } cases[] = {
        {"4:2:0", fixture("photo_420.jpg"), true},
        {"4:2:2", fixture("photo_422.jpg"), true},
        {"4:4:4", fixture("photo_444.jpg"), true},
        {"greyscale", fixture("photo_grey.jpg"), true},
        {"progressive", fixture("photo_progressive.jpg"), true},
        {"annotated", fixture("small_annotated.jpg"), true},
        {"odd size, EXIF 6", withExifOrientation(encodeImage(annotated(patternImage(333, 251, 5)), "jpeg", 75), 6), true},
        {"grey, EXIF 7", withExifOrientation(encodeImage(patternImage(97, 61, 6).convertToFormat(QImage::Format_Grayscale8), "jpeg", 80), 7), true},
        {"CMYK", cmykJpeg(patternImage(120, 90, 7)), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.data.isEmpty());
        EXPECT_EQ(TurboJpegDecoder::header(c.data).has_value(), c.byTurbo);
        const QImage expected = readByQt(c.data);
        ASSERT_FALSE(expected.isNull());
        const auto decoded = ImageCodec::decode(c.data);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->pixels, expected.convertToFormat(decoded->pixels.format()));
        expectSameNotes(decoded->pixels, expected);
    }
}
