#include "core/utils/file_contents.h"
#include "infrastructure/image/image_cropper_service.h"
#include "infrastructure/image/image_preprocessor.h"
#include "infrastructure/image/thumbnail_generator.h"
#include "support/test_images.h"
#include "support/wait_for.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kavren;
using namespace kavren::test;

namespace {

// The first 16 hexadecimal digits of the SHA-256 of the bytes: enough to see any change.
std::string digest(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(16).toStdString();
}

std::string digest(const std::vector<float>& tensor)
{
    return digest(QByteArrayView(reinterpret_cast<const char*>(tensor.data()), qsizetype(tensor.size() * sizeof(float))));
}

// What every stored row, thumbnail, model tensor and query cut came out as for each kind of
// picture the library meets, recorded before the decoding memory was reused. Nothing in the
// pipeline may change a single bit of them.
struct PipelineCase {
    const char* name;
    const char* file;  // under the fixtures' images folder
    int orientation;   // an EXIF orientation added to the file, 0 for none
    QSize size;        // the size the indexer stores
    const char* thumbnail;
    const char* tensor;
    const char* cut;   // a cut of a quarter turn, as the search makes from a captured still
};

const PipelineCase pipelineCases[] = {
    {"jpeg 4:4:4", "photo_444.jpg", 0, {333, 249}, "262b2456c3c737c3", "c1e1a6ec6d3eb120", "3e626087bbd2299b"},
    {"jpeg 4:2:0", "photo_420.jpg", 0, {333, 249}, "95a19719ad67b60d", "f56b3f3448cb2fa0", "a5dd2e859901ef53"},
    {"jpeg 4:2:2", "photo_422.jpg", 0, {333, 249}, "6fbb48fd1e0691ec", "1730c50f72a0c1c4", "e347cfd4f35fa1b6"},
    {"jpeg progressive", "photo_progressive.jpg", 0, {333, 249}, "95a19719ad67b60d", "f56b3f3448cb2fa0", "a5dd2e859901ef53"},
    {"jpeg greyscale", "photo_grey.jpg", 0, {333, 249}, "b783882d25049689", "276c77aab33fdc5f", "da33712e499f07f0"},
    {"jpeg turned by EXIF 6", "photo_420.jpg", 6, {249, 333}, "469737ee86a0eda8", "3ca097d6e92c0346", "e886e72a2193c1d3"},
    {"jpeg turned by EXIF 3", "photo_444.jpg", 3, {333, 249}, "5a4cf7f169bc20ab", "4585fd5c11619b65", "9e5bab66d9280a2f"},
    {"jpeg small, annotated", "small_annotated.jpg", 0, {201, 151}, "9af8bfb661989d68", "41c70843ae1ced44", "fa47e95cd4ba6219"},
    {"jpeg small, same size", "small.jpg", 0, {201, 151}, "fb438048a555526f", "41c70843ae1ced44", "22e9101c4fbd6fc7"},
    {"jpeg small, annotated, turned by EXIF 8", "small_annotated.jpg", 8, {151, 201}, "8535af00a857045a", "3de8e2b1f4cc1368", "aca917b740e0b8bc"},
    {"jpeg large", "large.jpg", 0, {1280, 960}, "4851370a49cedb45", "c7f6005e76ea83ec", "57bf729eb201d417"},
    {"jpeg large, turned by EXIF 6", "large.jpg", 6, {960, 1280}, "8a5b1082a1b29d77", "83ada70ec87c8851", "0cdaa25638633036"},
    {"png", "photo.png", 0, {333, 249}, "1780898266369182", "8eec62aad498b15a", "827c63c114405f1d"},
    {"png palette", "photo_palette.png", 0, {333, 249}, "d3426af3bf9eef62", "c3797b6ccda03f67", "d5c96cc241817dc1"},
    {"webp", "photo.webp", 0, {333, 249}, "b18e623fd58a750c", "884213c4ffa71d45", "0efa18fba9bb8308"},
};

} // namespace

// Twice over the table, so the second round decodes into whatever the first one left behind.
TEST(ImageOutputDigests, EveryKindOfPictureGivesTheRecordedOutputs)
{
    QTemporaryDir dir;
    const ImagePreprocessor preprocessor;
    ThumbnailGenerator thumbnails(dir.filePath(QStringLiteral("thumbnails")), preprocessor.config());
    ImageCropperService cropper;
    for (int round = 0; round < 2; ++round) {
        for (const PipelineCase& c : pipelineCases) {
            SCOPED_TRACE(testing::Message() << c.name << ", round " << round);
            QByteArray bytes = readFileContents(QStringLiteral(KAVREN_TEST_FIXTURES "/images/") + c.file);
            if (c.orientation)
                bytes = withExifOrientation(bytes, c.orientation);
            const QString key = QStringLiteral("%1_%2").arg(c.name).arg(round).replace(' ', '_');
            const QString path = writeFile(dir.path(), key + QFileInfo(c.file).suffix().prepend('.'), bytes);

            const ThumbnailResult result = test::waitFor(thumbnails.generateThumbnail(key, true, path));
            EXPECT_EQ(QSize(result.width, result.height), c.size);
            EXPECT_EQ(digest(readFileContents(result.thumbnailPath)), c.thumbnail);
            ASSERT_TRUE(result.tensor);
            EXPECT_EQ(digest(*result.tensor), c.tensor);
            EXPECT_EQ(test::waitFor(preprocessor.preprocessFile(path)), *result.tensor);

            const QString cut = dir.filePath(key + QStringLiteral("_cut.jpg"));
            test::waitFor(cropper.cropImage(path, CropRect{0.1, 0.15, 0.85, 0.9}, cut, 90));
            EXPECT_EQ(digest(readFileContents(cut)), c.cut);
        }
    }
}
