/*
 * Runs ImageCropperService against real image files: it looks for a photo's boundary in a still,
 * then turns the still, cuts the block out and writes it as a JPEG. Tests draw small pictures in
 * memory, save them to the fixture's temporary folder, wait for the service's asynchronous result
 * and judge it by the returned rectangle, the output file and the captured log. Rectangle edges
 * are fractions of the upright, already turned picture, so expected pixels come from multiplying
 * by its width or height. The helpers detect and crop build a new service per call, which keeps
 * cases independent; the test of the remembered still shares one service, because there the
 * detection has to come before the cut.
 */
#include "infrastructure/image/image_cropper_service.h"

#include "core/errors/exceptions.h"
#include "infrastructure/image/image_codec.h"
#include "support/log_capture.h"
#include "support/task_failure.h"
#include "support/test_images.h"
#include "support/wait_for.h"

#include <QColor>
#include <QColorSpace>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QTransform>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace kavren;
using kavren::test::LogCapture;

namespace kavren {
// GoogleTest finds this printer by argument-dependent lookup, so it has to sit in the namespace of
// CropRect and not in the anonymous one below. It makes a failed comparison show the four edges as
// numbers.
void PrintTo(const CropRect& r, std::ostream* os)
{
    *os << '(' << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ')';
}
} // namespace kavren

namespace {

CropRect detect(const QString& path)
{
    // The service lives until waitFor has returned, so the asynchronous work finishes while its
    // owner still exists.
    ImageCropperService cropper;
    return test::waitFor(cropper.detectPhotoBoundary(path));
}

QString crop(const QString& source, CropRect rect, const QString& output, int rotation)
{
    // A new service has seen no detection, so the source is read from disk on each call. Tests
    // that need the still remembered from a detection must hold their own service instead.
    ImageCropperService cropper;
    return test::waitFor(cropper.cropImage(source, rect, output, rotation));
}

QImage filled(int width, int height, QColor colour)
{
    // QImage's constructor leaves the pixels uninitialised, so the fill is what gives the picture
    // defined contents.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Black frame with white blocks; each block is (x, y, width, height) in pixels.
QImage blocks(int width, int height, std::initializer_list<QRect> whites)
{
    QImage image = filled(width, height, Qt::black);
    // The unnamed painter ends with its statement, so each block is fully drawn before the next
    // one starts and before the image is returned.
    for (const QRect& r : whites)
        QPainter(&image).fillRect(r, Qt::white);
    return image;
}

// Quadrants red, green (top) and blue, white (bottom).
QImage quadrants(int width, int height)
{
    // Width and height must be even. The halves are integer divisions, so with a width of 65 the
    // two columns of quadrants would cover 64 pixels and the last column would keep uninitialised
    // data.
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height / 2, Qt::red);
    painter.fillRect(width / 2, 0, width / 2, height / 2, Qt::green);
    painter.fillRect(0, height / 2, width / 2, height / 2, Qt::blue);
    painter.fillRect(width / 2, height / 2, width / 2, height / 2, Qt::white);
    return image;
}

// Judges a cut by its mean colour, since JPEG loss shifts single pixels. The image must hold at
// least one pixel because the pixel count is the divisor.
QColor averageColour(const QImage& image)
{
    // 64-bit sums are needed for large pictures: at 255 per pixel, a 32-bit sum overflows after
    // about 8.4 million pixels.
    qint64 r = 0, g = 0, b = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            r += qRed(p), g += qGreen(p), b += qBlue(p);
        }
    const qint64 n = qint64(image.width()) * image.height();
    return QColor(int(r / n), int(g / n), int(b / n));
}

// GoogleTest builds a new fixture for each test, so each gets its own folder, removed with the
// fixture. File names can therefore repeat between tests, while within one test a reused name
// overwrites the earlier file.
class ImageCropperServiceTest : public ::testing::Test {
protected:
    QString folder() const { return dir_.path(); }
    QString path(const QString& name) const { return dir_.filePath(name); }

    // The suffix of the name picks the format: .png keeps pixels exact, .jpg does not. Failure is
    // reported with EXPECT because ASSERT cannot be used in a function that returns a value.
    QString save(const QImage& image, const QString& name) const
    {
        const QString file = path(name);
        EXPECT_TRUE(image.save(file));
        return file;
    }

    // Gives a file that exists and can be opened but does not decode, whatever suffix the name
    // has. The local QFile closes on return, so the bytes are on disk before the caller uses the
    // path.
    QString writeText(const QString& name) const
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("these bytes are not an image\n");
        return file.fileName();
    }

private:
    QTemporaryDir dir_;
};

TEST_F(ImageCropperServiceTest, DetectionFindsTheStrongestBorderLinesInEachBand)
{
    constexpr double s = 160.0;
    struct Case {
        const char* name;
        QImage image;
        CropRect expected;
    };
    const Case cases[] = {
        // The edge rows 29 and 30 tie and the outer one wins; the bottom scan meets 130 first.
        {"white rectangle", blocks(160, 160, {QRect(40, 30, 80, 100)}), {39 / s, 29 / s, 120 / s, 130 / s}},
        // Sampled back to the same 160 × 160 picture by the integer nearest-neighbour rule.
        {"larger frame", blocks(480, 320, {QRect(120, 60, 240, 200)}), {39 / s, 29 / s, 120 / s, 130 / s}},
        // No edge anywhere: every band keeps its starting line.
        {"uniform frame", filled(160, 160, QColor(128, 128, 128)), {8 / s, 8 / s, 152 / s, 152 / s}},
        // Lines above and below a thin bar tie; top keeps the smaller, bottom the larger index,
        // and columns with equal sums everywhere give the outermost scanned column.
        {"horizontal bars", blocks(160, 160, {QRect(0, 20, 160, 1), QRect(0, 140, 160, 1)}),
         {5 / s, 19 / s, 154 / s, 141 / s}},
        {"vertical bars", blocks(160, 160, {QRect(20, 0, 1, 160), QRect(140, 0, 1, 160)}),
         {19 / s, 5 / s, 141 / s, 154 / s}},
        // Edges inside the outer five lines are never scanned.
        {"edges at the very border", blocks(160, 160, {QRect(0, 0, 160, 3), QRect(0, 157, 160, 3)}),
         {5 / s, 8 / s, 154 / s, 152 / s}},
    };
    for (const Case& c : cases) {
        // Capture starts before the detection and is renewed for each case, so an unexpected
        // record is tied to the case that wrote it.
        LogCapture log;
        EXPECT_EQ(detect(save(c.image, QStringLiteral("frame.png"))), c.expected) << c.name;
        EXPECT_TRUE(log.records().empty()) << c.name;
    }
}

TEST_F(ImageCropperServiceTest, DetectionFallsBackWithoutFailing)
{
    // A folder with an image suffix shows that a path which exists but is no regular file is
    // reported just like a missing one.
    QDir().mkpath(path("folder.jpg"));
    struct Case {
        const char* name;
        QString file;
        CropRect expected;
        QString warning; // the error the warning gives, or empty when nothing is logged
    };
    // Two fallbacks are told apart here. Undecodable bytes give decodeFailureCropRect silently,
    // while a missing file or an oversized picture gives defaultCropInset and one warning. The
    // bitmap's 60000 × 50000 is 3 billion pixels, about 2861 MB even at one byte per pixel, so it
    // exceeds the 1024 MB limit.
    const Case cases[] = {
        {"missing file", path("gone.jpg"), defaultCropInset,
         "FileNotFoundException: " + path("gone.jpg") + " does not exist."},
        {"a folder", path("folder.jpg"), defaultCropInset,
         "FileNotFoundException: " + path("folder.jpg") + " does not exist."},
        {"not an image", writeText("notes.jpg"), decodeFailureCropRect, {}},
        {"too large to decode", test::writeFile(folder(), "huge.bmp", test::bitmapClaiming(60000, 50000)), defaultCropInset,
         "image too large to decode: 60000 x 50000 pixels, over the 1024 MB limit"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(detect(c.file), c.expected) << c.name;
        if (c.warning.isEmpty()) {
            EXPECT_TRUE(log.records().empty()) << c.name;
            continue;
        }
        // ASSERT rather than EXPECT, because front() on an empty list is undefined.
        ASSERT_EQ(log.records().size(), 1u) << c.name;
        const LogRecord& record = log.records().front();
        EXPECT_EQ(record.level, LogLevel::warning);
        EXPECT_EQ(record.tag, "ImageCropper");
        EXPECT_EQ(record.message, "Auto-boundary detection failed, fallback to default inset: " + c.warning);
    }
    // The far edges are written as sums because adding 0.08 and 0.84 in floating point need not
    // give the same double as the literal 0.92.
    EXPECT_EQ(defaultCropInset, (CropRect{0.08, 0.08, 0.08 + 0.84, 0.08 + 0.84}));
    EXPECT_EQ(decodeFailureCropRect, (CropRect{0.05, 0.05, 0.05 + 0.9, 0.05 + 0.9}));
}

TEST_F(ImageCropperServiceTest, CropSizeFollowsRoundingRotationAndClamps)
{
    struct Case {
        const char* name;
        QSize source;
        CropRect rect;
        int rotation;
        QSize expected;
    };
    // The rounding case uses binary fractions so that its halves are exact: on 8 pixels left is
    // 5.5, which becomes 6, and width 2.5 becomes 3 but is cut to the 2 columns left. When right
    // lies before left, the width of -0.8 is raised to 1 pixel. A left edge at 8 moves back to 7
    // so that one column remains. In the last case 40 × 20 turns into 20 × 40 first, so half the
    // width and a quarter of the height give 10 × 10; without the turn it would be 20 × 5.
    const Case cases[] = {
        {"full frame", {40, 30}, fullFrameCropRect, 0, {40, 30}},
        {"quarter turn", {40, 30}, fullFrameCropRect, 90, {30, 40}},
        {"half turn", {40, 30}, fullFrameCropRect, 180, {40, 30}},
        {"three quarters", {40, 30}, fullFrameCropRect, 270, {30, 40}},
        {"45 degrees is no turn", {40, 30}, fullFrameCropRect, 45, {40, 30}},
        {"360 degrees is no turn", {40, 30}, fullFrameCropRect, 360, {40, 30}},
        {"negative quarter is no turn", {40, 30}, fullFrameCropRect, -90, {40, 30}},
        // 2.5 rounds to 3 for both edge and width; the width is then clamped to what is left.
        {"halves away from zero", {8, 8}, {0.6875, 0.3125, 1.0, 0.625}, 0, {2, 3}},
        {"right not past left", {8, 4}, {0.5, 0.25, 0.4, 0.75}, 0, {1, 2}},
        {"left at the right border", {8, 4}, {1.0, 0.0, 1.0, 1.0}, 0, {1, 4}},
        {"beyond every border", {8, 4}, {-0.5, -0.5, 1.5, 1.5}, 0, {8, 4}},
        {"infinite edges", {8, 4}, {-std::numeric_limits<double>::infinity(), 0.0,
                                    std::numeric_limits<double>::infinity(), 1.0}, 0, {8, 4}},
        {"rect in turned coordinates", {40, 20}, {0.0, 0.0, 0.5, 0.25}, 90, {10, 10}},
    };
    for (const Case& c : cases) {
        const QString source = save(filled(c.source.width(), c.source.height(), Qt::gray), "source.png");
        const QString output = path("out.jpg");
        // The returned path must be the requested one. ASSERT stops here on a mismatch, since the
        // checks below would otherwise read a file left by the previous case.
        ASSERT_EQ(crop(source, c.rect, output, c.rotation), output) << c.name;
        QImageReader reader(output);
        EXPECT_EQ(reader.format(), "jpeg") << c.name;
        EXPECT_EQ(reader.size(), c.expected) << c.name;
    }
}

TEST_F(ImageCropperServiceTest, CropTurnsClockwiseBeforeCutting)
{
    // Source quadrants: red | green over blue | white. A quarter turn clockwise brings the
    // bottom row to the left column.
    const QString source = save(quadrants(64, 32), "quadrants.png");
    struct Case {
        int rotation;
        CropRect rect;
        QColor expected;
    };
    // Each rectangle covers exactly one quadrant of the turned picture, so its average is a pure
    // colour. Cutting before turning would pick another quadrant: at 90 degrees the top left block
    // is blue, whereas the top left of the unturned source is red.
    const Case cases[] = {
        {0, {0.5, 0.0, 1.0, 0.5}, Qt::green},   {0, {0.0, 0.5, 0.5, 1.0}, Qt::blue},
        {90, {0.0, 0.0, 0.5, 0.5}, Qt::blue},   {90, {0.5, 0.0, 1.0, 0.5}, Qt::red},
        {90, {0.0, 0.5, 0.5, 1.0}, Qt::white},  {180, {0.0, 0.0, 0.5, 0.5}, Qt::white},
        {270, {0.0, 0.0, 0.5, 0.5}, Qt::green}, {270, {0.0, 0.5, 0.5, 1.0}, Qt::red},
    };
    for (const Case& c : cases) {
        const QImage out(crop(source, c.rect, path("turned.jpg"), c.rotation));
        const QColor seen = averageColour(out);
        // Allows for JPEG loss, while quadrant colours differ by 255 in at least one channel, so a
        // wrong quadrant cannot pass.
        const auto near = [](int a, int b) { return std::abs(a - b) <= 12; };
        EXPECT_TRUE(near(seen.red(), c.expected.red()) && near(seen.green(), c.expected.green())
                    && near(seen.blue(), c.expected.blue()))
            << c.rotation << " " << c.rect.left << "," << c.rect.top << " gave " << seen.name().toStdString();
    }
}

TEST_F(ImageCropperServiceTest, CropWorksOnTheUprightJpeg)
{
    // Stored 40 × 20, shown a quarter turn clockwise by its EXIF orientation 6.
    const QString source = test::writeFile(
        folder(), "sideways.jpg", test::withExifOrientation(test::encodeImage(filled(40, 20, Qt::gray), "jpeg"), 6));
    // QImageReader's size is the stored one, without orientation applied, so 20 × 40 shows that
    // the pixels themselves were written upright. The requested turn then comes on top of the EXIF
    // one and gives 40 × 20.
    EXPECT_EQ(QImageReader(crop(source, fullFrameCropRect, path("upright.jpg"), 0)).size(), QSize(20, 40));
    EXPECT_EQ(QImageReader(crop(source, fullFrameCropRect, path("turned.jpg"), 90)).size(), QSize(40, 20));
}

TEST_F(ImageCropperServiceTest, TheCutIsWhatTurningTheWholeStillAndCopyingTheBlockGives)
{
    // A large still with the notes a JPEG carries, which the query image writes again.
    QImage still = test::patternImage(1100, 1000, 5);
    still.setText(QStringLiteral("Studio"), QStringLiteral("Orbisk"));
    // Unequal densities make the two axes distinguishable, so mixing them up during a quarter turn
    // would not go unnoticed.
    still.setDotsPerMeterX(11811);
    still.setDotsPerMeterY(3937);
    still.setColorSpace(QColorSpace(QColorSpace::AdobeRgb));
    const QString source = test::writeFile(folder(), "still.jpg", test::encodeImage(still, "jpeg", 90));
    QImageReader reader(source);
    // The reference starts from the decoded file and not from the drawn picture, because encoding
    // at quality 90 has already changed the pixels.
    const QImage decoded = reader.read();
    // Without a colour space in the decoded still, the comparison would no longer cover carrying
    // one through the cut.
    ASSERT_TRUE(decoded.colorSpace().isValid());

    const CropRect rect{0.1, 0.2, 0.7, 0.9};
    for (int rotation : {0, 90, 180, 270}) {
        const QImage turned = rotation ? decoded.transformed(QTransform().rotate(rotation)) : decoded;
        // Position and size are rounded separately, and the size comes from the rectangle's width
        // and height, not from two rounded edges. Unturned, 1100 × 1000 gives a block at 110, 200
        // of 660 × 700; after a quarter turn the picture is 1000 × 1100 and the block is at 100,
        // 220 with 600 × 770.
        const QRect box(int(std::round(rect.left * turned.width())), int(std::round(rect.top * turned.height())),
                        int(std::round(rect.width() * turned.width())), int(std::round(rect.height() * turned.height())));
        const QByteArray expected = ImageCodec::encodeJpeg(turned.copy(box), 95);
        QFile cut(crop(source, rect, path("cut.jpg"), rotation));
        ASSERT_TRUE(cut.open(QIODevice::ReadOnly));
        // Compared inside EXPECT_TRUE so that a failure names the rotation instead of printing two
        // whole JPEG files.
        EXPECT_TRUE(cut.readAll() == expected) << rotation;
    }
}

TEST_F(ImageCropperServiceTest, QuarterTurnOfALargeFrameKeepsEveryPixel)
{
    const QString source = save(filled(4000, 3000, Qt::darkGreen), "large.jpg");
    const QString output = crop(source, fullFrameCropRect, path("large_out.jpg"), 90);
    // The size is read from the header, which spares decoding the 12 million pixels again.
    EXPECT_EQ(QImageReader(output).size(), QSize(3000, 4000));
}

TEST_F(ImageCropperServiceTest, TheCutComesFromTheStillTheDetectionDecodedWhileItsFileIsUnchanged)
{
    // Two pictures whose bitmaps have the same size, so only the time tells the files apart.
    const QByteArray first = test::encodeImage(quadrants(64, 48), "bmp");
    const QByteArray second = test::encodeImage(filled(64, 48, Qt::darkCyan), "bmp");
    // With unequal lengths, the file size alone could reveal the swap made later, and the test
    // would no longer isolate the modification time.
    ASSERT_EQ(first.size(), second.size());
    const QString still = test::writeFile(folder(), "still.bmp", first);
    const QString firstCopy = test::writeFile(folder(), "first.bmp", first);
    const QString secondCopy = test::writeFile(folder(), "second.bmp", second);
    const auto bytesOf = [](const QString& file) {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    };
    const CropRect rect{0.25, 0.0, 1.0, 0.75};
    // Reference cuts come from separate services that never ran a detection, so they show what
    // each picture gives when read from disk. They must differ, or the later comparisons could not
    // tell which picture was cut.
    const QByteArray firstCut = bytesOf(crop(firstCopy, rect, path("first_cut.jpg"), 90));
    const QByteArray secondCut = bytesOf(crop(secondCopy, rect, path("second_cut.jpg"), 90));
    ASSERT_NE(firstCut, secondCut);

    const auto setModified = [](const QString& file, const QDateTime& time) {
        QFile f(file);
        // ReadWrite keeps the contents, whereas WriteOnly alone would truncate the file;
        // setFileTime needs the file open. A failed ASSERT leaves just this lambda, not the test.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(time, QFileDevice::FileModificationTime));
    };

    // One service has to serve the detection and the cuts that follow, because the decoded still
    // is kept in it.
    ImageCropperService cropper;
    test::waitFor(cropper.detectPhotoBoundary(still));
    const auto cut = [&] { return bytesOf(test::waitFor(cropper.cropImage(still, rect, path("cut.jpg"), 90))); };
    // Other pixels under the same size and time: the cut is of the still decoded for the detection.
    const QDateTime modified = QFileInfo(still).lastModified();
    test::writeFile(folder(), "still.bmp", second);
    // Writing the second picture moved the modification time, so it is put back before the cut;
    // otherwise the service would see a changed file and decode it.
    setModified(still, modified);
    EXPECT_EQ(cut(), firstCut);
    // The repeat shows that a cut does not use up the remembered still.
    EXPECT_EQ(cut(), firstCut);

    // A file changed since the detection is decoded again, and so is any file once the still is let go.
    setModified(still, modified.addSecs(5));
    EXPECT_EQ(cut(), secondCut);
    test::waitFor(cropper.detectPhotoBoundary(firstCopy));
    // Size and time of this file are restored below just as before, so letting the still go is the
    // one reason the cut now shows the second picture.
    cropper.forgetStill();
    const QDateTime firstModified = QFileInfo(firstCopy).lastModified();
    test::writeFile(folder(), "first.bmp", second);
    setModified(firstCopy, firstModified);
    EXPECT_EQ(bytesOf(test::waitFor(cropper.cropImage(firstCopy, rect, path("cut.jpg"), 90))), secondCut);

    // A still that vanished is not cut from memory.
    test::waitFor(cropper.detectPhotoBoundary(still));
    QFile::remove(still);
    EXPECT_EQ(test::failureText(cropper.cropImage(still, rect, path("gone.jpg"), 0)),
              "FileNotFoundException: " + still + " does not exist.");
}

TEST_F(ImageCropperServiceTest, CropCreatesTheFolderReplacesTheFileAndLogs)
{
    const QString source = save(filled(20, 10, Qt::gray), "source.png");
    const QString output = path("queries/2024/q.jpg");
    LogCapture log;
    EXPECT_EQ(crop(source, fullFrameCropRect, output, 0), output);
    // Writing to the same path again must replace the first result: half of 20 × 10 is 10 × 5,
    // which is the size read back below.
    EXPECT_EQ(crop(source, {0.0, 0.0, 0.5, 0.5}, output, 0), output);
    EXPECT_EQ(QImageReader(output).size(), QSize(10, 5));
    EXPECT_EQ(log.messages(), (QStringList{
                                  "Cropped image " + source + " -> " + output + " (20 x 10)",
                                  "Cropped image " + source + " -> " + output + " (10 x 5)",
                              }));
    EXPECT_EQ(log.records().front().tag, "ImageCropper");
}

TEST_F(ImageCropperServiceTest, CropFailuresReachTheCallerAndWriteNothing)
{
    const QString image = save(filled(20, 10, Qt::gray), "source.png");
    // A regular file placed where a parent folder would be needed, so creating "sub" beneath it
    // has to fail.
    const QString blocker = writeText("blocker");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        QString source;
        CropRect rect;
        QString output;
        QString error;
    };
    // Output names differ between cases, so a file found afterwards can only come from the case
    // being checked. Oversized input, which detection answers with a fallback, is an error here
    // and carries the size message in brackets.
    const Case cases[] = {
        {"missing file", path("gone.jpg"), defaultCropInset, path("a.jpg"),
         "FileNotFoundException: " + path("gone.jpg") + " does not exist."},
        {"not an image", writeText("notes.jpg"), defaultCropInset, path("b.jpg"),
         "Exception: Failed to decode image from " + path("notes.jpg")},
        {"too large to decode", test::writeFile(folder(), "huge.bmp", test::bitmapClaiming(60000, 50000)), defaultCropInset,
         path("e.jpg"),
         "Exception: Failed to decode image from " + path("huge.bmp")
             + " (image too large to decode: 60000 x 50000 pixels, over the 1024 MB limit)"},
        {"edge not a number", image, {nan, 0.0, 1.0, 1.0}, path("c.jpg"),
         "Invalid argument(s): Crop rectangle has an edge that is not a number"},
        {"folder cannot be made", image, defaultCropInset, blocker + "/sub/d.jpg",
         "Exception: Cannot create folder " + blocker + "/sub"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        ImageCropperService cropper;
        EXPECT_EQ(test::failureText(cropper.cropImage(c.source, c.rect, c.output, 0)), c.error) << c.name;
        EXPECT_FALSE(QFile::exists(c.output)) << c.name;
        // Failures reach the caller through the result alone; a log record would mean the same
        // error is reported twice.
        EXPECT_TRUE(log.records().empty()) << c.name;
    }
}

} // namespace
