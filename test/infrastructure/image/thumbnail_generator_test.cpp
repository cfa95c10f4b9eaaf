/*
 * Runs the thumbnail generator on real files in temporary folders and checks what it returns, what
 * it leaves on disk and what it logs. The caller's key alone names the thumbnail, so a key seen
 * before finds the file already there, and several tests place such a file first to see whether it
 * is kept. The source is decoded even then, because its size, and the tensor if asked for, come
 * from it and not from the thumbnail. Failures come out of the returned task, each with one
 * warning in the log.
 */
#include "core/utils/file_contents.h"
#include "infrastructure/image/image_codec.h"
#include "infrastructure/image/image_preprocessor.h"
#include "infrastructure/image/thumbnail_generator.h"
#include "support/log_capture.h"
#include "support/task_failure.h"
#include "support/test_images.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kavren;
using namespace kavren::test;

namespace {

// Keys of 64 characters. They are not computed from any picture here, so a test decides freely
// which sources share a key.
const QString hashA = QString(64, u'a');
const QString hashB = QString(64, u'b');

// Each test gets a new fixture with empty folders, so no thumbnail carries over from one test to
// the next.
class ThumbnailGeneratorTest : public ::testing::Test {
protected:
    QString source(const QString& name, const QByteArray& bytes) { return writeFile(sources.path(), name, bytes); }

    ThumbnailResult generate(const QString& key, bool includeTensor, const QString& path)
    {
        return test::waitFor(generator.generateThumbnail(key, includeTensor, path));
    }

    // Gives an invalid size when the thumbnail can't be decoded, so a comparison with the expected
    // size fails instead of the test crashing.
    static QSize thumbnailSize(const ThumbnailResult& result)
    {
        const auto decoded = ImageCodec::decode(readFileContents(result.thumbnailPath));
        return decoded ? decoded->pixels.size() : QSize();
    }

    QTemporaryDir sources;
    QTemporaryDir data;
    // Declared after the data folder because its path is built from it. The nested folder doesn't
    // exist yet, so its parent has to be created too.
    ThumbnailGenerator generator{QDir(data.path()).filePath("nested/thumbnails"), PreprocessConfig{}};
};

} // namespace

TEST_F(ThumbnailGeneratorTest, InitCreatesTheFolderAndKeysNameTheFiles)
{
    test::waitFor(generator.init());
    EXPECT_TRUE(QFileInfo(generator.thumbnailDir()).isDir());
    EXPECT_EQ(generator.getThumbnailPath(hashA), QDir(generator.thumbnailDir()).filePath(hashA + ".jpg"));
    EXPECT_EQ(generator.thumbnailSize(), 256);
    EXPECT_EQ(generator.jpegQuality(), 85);
}

// A longer side above 256 is brought down to 256 and smaller pictures are not enlarged. For the
// TIFFs the stored size decides: 400 x 300 gives the width 256, and the upright picture of 300 x
// 400 then gets a height of 400 * 256 / 300 = 341.
TEST_F(ThumbnailGeneratorTest, ScalesTheLongerSideTo256AndReportsTheDecodedSize)
{
    const QByteArray landscape = encodeImage(patternImage(4000, 3000), "jpeg", 80);
    const struct {
        const char* name;
        QByteArray bytes;
        QSize reported;
        QSize thumbnail;
    } cases[] = {
        {"landscape.jpg", landscape, {4000, 3000}, {256, 192}},
        {"small.png", encodeImage(patternImage(200, 150), "png"), {200, 150}, {200, 150}},
        {"portrait.webp", encodeImage(patternImage(300, 400), "webp"), {300, 400}, {192, 256}},
        // A JPEG decodes upright, so it reports the turned size.
        {"turned.jpg", withExifOrientation(landscape, 6), {3000, 4000}, {192, 256}},
        // Other formats report the stored size; the resize turns them upright.
        {"turned.tif", encodeImage(patternImage(400, 300), "tiff", -1, QImageIOHandler::TransformationRotate90),
         {400, 300}, {256, 341}},
        {"small_turned.tif", encodeImage(patternImage(200, 150), "tiff", -1, QImageIOHandler::TransformationRotate90),
         {200, 150}, {150, 200}},
    };
    int n = 0;
    for (const auto& c : cases) {
        // A new key for each case; with a repeated one the thumbnail of the case before would be
        // found and kept.
        const QString key = QString::number(++n).repeated(64);
        const ThumbnailResult result = generate(key, false, source(c.name, c.bytes));
        EXPECT_EQ(QSize(result.width, result.height), c.reported) << c.name;
        EXPECT_EQ(result.thumbnailPath, generator.getThumbnailPath(key)) << c.name;
        EXPECT_EQ(thumbnailSize(result), c.thumbnail) << c.name;
        EXPECT_FALSE(result.tensor) << c.name;
    }
}

// The tensor is the one the embedding service would make of the file itself, with the model input it
// was given.
TEST_F(ThumbnailGeneratorTest, TensorComesFromTheSourceNotTheThumbnail)
{
    const QString path = source("photo.jpg", encodeImage(patternImage(640, 480), "jpeg", 90));
    // Differs from the default in both sides and in the mean, so a generator that ignored its
    // configuration would give another tensor length, not 3 * 112 * 96 = 32256.
    PreprocessConfig narrow;
    narrow.targetWidth = 112;
    narrow.targetHeight = 96;
    narrow.mean = {0.5, 0.5, 0.5};
    int n = 0;
    for (const PreprocessConfig& modelInput : {PreprocessConfig{}, narrow}) {
        SCOPED_TRACE(modelInput.targetWidth);
        ThumbnailGenerator withInput{QDir(data.path()).filePath("input"), modelInput};
        const ThumbnailResult result =
            test::waitFor(withInput.generateThumbnail(QString::number(++n).repeated(64), true, path));
        ASSERT_TRUE(result.tensor);
        EXPECT_EQ(result.tensor->size(), std::size_t(modelInput.tensorSize()));
        // The comparison is exact. A tensor made from the thumbnail, scaled to 256 x 192 and
        // compressed again, would not match.
        EXPECT_EQ(*result.tensor, test::waitFor(ImagePreprocessor(modelInput).preprocessFile(path)));
    }
}

TEST_F(ThumbnailGeneratorTest, AnExistingThumbnailIsNeverWrittenAgain)
{
    const QString path = source("photo.png", encodeImage(patternImage(640, 480), "png"));
    // init has not run in this test, so the folder must be made before a file can be placed in it.
    QDir().mkpath(generator.thumbnailDir());
    // Not a picture on purpose: any rewrite would show, and the calls below succeed only if the
    // existing thumbnail is not decoded.
    const QString thumbnail = writeFile(generator.thumbnailDir(), hashA + ".jpg", "kept as it is");

    ThumbnailResult result = generate(hashA, false, path);
    EXPECT_EQ(QSize(result.width, result.height), QSize(640, 480));
    EXPECT_FALSE(result.tensor);
    // Asked again with the tensor, which needs the source's pixels and still must not touch the
    // thumbnail.
    result = generate(hashA, true, path);
    EXPECT_EQ(QSize(result.width, result.height), QSize(640, 480));
    EXPECT_TRUE(result.tensor);
    EXPECT_EQ(readFileContents(thumbnail), "kept as it is");
}

// A file of zero bytes counts as no thumbnail, whereas any content at all, as in the test above,
// is kept.
TEST_F(ThumbnailGeneratorTest, AnEmptyThumbnailIsMadeAgain)
{
    const QString path = source("photo.png", encodeImage(patternImage(640, 480), "png"));
    QDir().mkpath(generator.thumbnailDir());
    writeFile(generator.thumbnailDir(), hashA + ".jpg", {});
    EXPECT_EQ(thumbnailSize(generate(hashA, false, path)), QSize(256, 192));
}

TEST_F(ThumbnailGeneratorTest, SameContentSharesOneThumbnail)
{
    const QByteArray bytes = encodeImage(patternImage(640, 480), "jpeg", 90);
    const ThumbnailResult first = generate(hashA, false, source("one.jpg", bytes));
    const ThumbnailResult second = generate(hashA, false, source("two.jpg", bytes));
    EXPECT_EQ(first.thumbnailPath, second.thumbnailPath);
    // The whole listing is compared, so a leftover temporary file would fail this too.
    EXPECT_EQ(QDir(generator.thumbnailDir()).entryList(QDir::Files), QStringList{hashA + ".jpg"});
}

TEST_F(ThumbnailGeneratorTest, BadSourcesFailWithTheirReasonAndAWarning)
{
    const QByteArray jpeg = encodeImage(patternImage(400, 300), "jpeg", 90);
    const QString missing = QDir(sources.path()).filePath("missing.jpg");
    const QString empty = source("empty.jpg", {});
    const QString text = source("notes.png", "not a picture at all");
    // Half a JPEG must be refused as corrupt, not turned into a partly filled thumbnail.
    const QString truncated = source("cut.jpg", jpeg.left(jpeg.size() / 2));
    const struct {
        QString path;
        QString error;
    } cases[] = {
        {missing, "Exception: Source image file not found: " + missing},
        {empty, "Exception: Image file is empty (0 bytes): " + empty},
        {text, "Exception: Unsupported or corrupt image format: " + text},
        {truncated, "Exception: Unsupported or corrupt image format: " + truncated},
    };
    for (const auto& c : cases) {
        for (const bool includeTensor : {false, true}) {
            // A new capture for each call, so the list below holds the warnings of that call alone
            // and must have exactly one.
            LogCapture log;
            EXPECT_EQ(failureText(generator.generateThumbnail(hashB, includeTensor, c.path)), c.error);
            EXPECT_EQ(log.messages(LogLevel::warning),
                      QStringList{QStringLiteral("Failed to generate thumbnail for %1: %2").arg(c.path, c.error)});
        }
    }
    // After eight failed calls nothing may be left under the key, since a partial file would be
    // taken for a finished thumbnail next time.
    EXPECT_FALSE(QFileInfo::exists(generator.getThumbnailPath(hashB)));

    // With an existing thumbnail, a source that no longer decodes still fails.
    QDir().mkpath(generator.thumbnailDir());
    // The existing file can't stand in for the source, whose size has to be reported and is known
    // only by decoding it.
    writeFile(generator.thumbnailDir(), hashB + ".jpg", "existing");
    EXPECT_EQ(failureText(generator.generateThumbnail(hashB, false, text)),
              "Exception: Unsupported or corrupt image format: " + text);
}
