#include "core/utils/file_contents.h"
#include "infrastructure/image/image_codec.h"
#include "infrastructure/image/verification_copy.h"
#include "infrastructure/image/verification_copy_store.h"
#include "support/test_images.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kavren;
using namespace kavren::test;

namespace {

// The mean absolute difference of two grey pictures of one size.
double meanDifference(const QImage& a, const QImage& b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            sum += std::abs(int(a.constScanLine(y)[x]) - int(b.constScanLine(y)[x]));
    return sum / (double(a.width()) * a.height());
}

void setModified(const QString& path, const QDateTime& time)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
}

} // namespace

// Grey, upright and at most the verifier's reading size, whether made from a full decode or read
// small from the file; the two agree.
TEST(VerificationCopy, IsGreyUprightAndAtTheReadingSize)
{
    const struct {
        const char* name;
        QByteArray data;
        QSize size;
    } cases[] = {
        {"12 MP-like 4:3", encodeImage(patternImage(2000, 1500, 1), "jpeg", 90), {500, 375}},
        {"turned by EXIF 6", withExifOrientation(encodeImage(patternImage(1600, 1000, 2), "jpeg", 90), 6), {313, 500}},
        {"odd size", encodeImage(patternImage(1234, 777, 3), "jpeg", 90), {500, 315}},
        {"grey", encodeImage(patternImage(1200, 900, 4).convertToFormat(QImage::Format_Grayscale8), "jpeg", 90), {500, 375}},
        {"png", encodeImage(patternImage(900, 600, 5), "png"), {500, 333}},
        {"tiff turned", encodeImage(patternImage(800, 600, 6), "tiff", -1, QImageIOHandler::TransformationRotate90), {375, 500}},
        {"small", encodeImage(patternImage(320, 240, 7), "jpeg", 90), {320, 240}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<DecodedImage> decoded = ImageCodec::decode(c.data);
        ASSERT_TRUE(decoded);
        const QImage fromDecode = VerificationCopy::of(*decoded);
        const QImage fromFile = VerificationCopy::ofFile(c.data);
        for (const QImage& copy : {fromDecode, fromFile}) {
            EXPECT_EQ(copy.format(), QImage::Format_Grayscale8);
            EXPECT_EQ(copy.size(), c.size);
        }
        EXPECT_LT(meanDifference(fromDecode, fromFile), 4.0);
    }
    EXPECT_TRUE(VerificationCopy::ofFile("not a picture").isNull());
}

// A copy is used only while the file is as it was when the copy was made, and only when whole.
TEST(VerificationCopyStore, ACopyServesOnlyTheFileItWasMadeFrom)
{
    QTemporaryDir dir;
    const VerificationCopyStore store(dir.filePath("copies"));
    const QString photo = writeFile(dir.path(), "photo.jpg", encodeImage(patternImage(900, 600, 1), "jpeg", 90));
    const QString other = writeFile(dir.path(), "other.jpg", encodeImage(patternImage(900, 600, 2), "jpeg", 90));
    const QImage copy = VerificationCopy::ofFile(readFileContents(photo));
    const auto written = [&] {
        store.write(photo, *VerificationCopyStore::Stamp::of(photo), copy);
        return store.read(photo);
    };

    EXPECT_FALSE(store.read(photo)) << "none made yet";
    const std::optional<QImage> read = written();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size(), copy.size());
    EXPECT_LT(meanDifference(*read, copy), 2.0);
    EXPECT_TRUE(store.isCurrent(photo));
    EXPECT_FALSE(store.read(other));

    // Touched, or rewritten at another size: stale.
    setModified(photo, QDateTime::currentDateTime().addSecs(-60));
    EXPECT_FALSE(store.read(photo));
    EXPECT_FALSE(store.isCurrent(photo));
    ASSERT_TRUE(written());
    writeFile(dir.path(), "photo.jpg", encodeImage(patternImage(900, 600, 3), "jpeg", 80));
    EXPECT_FALSE(store.read(photo));

    // Damaged: cut short, or its header overwritten.
    ASSERT_TRUE(written());
    const QByteArray whole = readFileContents(store.copyPath(photo));
    writeFile(store.folder(), QFileInfo(store.copyPath(photo)).fileName(), whole.left(whole.size() / 2));
    EXPECT_FALSE(store.read(photo));
    writeFile(store.folder(), QFileInfo(store.copyPath(photo)).fileName(), QByteArray(8, 'x') + whole.mid(8));
    EXPECT_FALSE(store.read(photo));
    EXPECT_FALSE(store.isCurrent(photo));

    // Moved with its file, then removed.
    ASSERT_TRUE(written());
    const QString moved = dir.filePath("moved.jpg");
    ASSERT_TRUE(QFile::rename(photo, moved));
    store.move(photo, moved);
    EXPECT_FALSE(QFile::exists(store.copyPath(photo)));
    EXPECT_TRUE(store.read(moved));
    store.remove(moved);
    EXPECT_FALSE(QFile::exists(store.copyPath(moved)));
}
