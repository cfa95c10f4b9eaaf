#include "core/utils/app_paths.h"
#include "core/utils/file_contents.h"
#include "infrastructure/image/verification_copy.h"
#include "infrastructure/image/verification_copy_store.h"
#include "infrastructure/matching/reduced_image_reader.h"
#include "support/temp_data_home.h"
#include "support/test_images.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kavren;
using namespace kavren::test;

namespace {

bool sameGrey(const cv::Mat& mat, const QImage& grey)
{
    if (mat.cols != grey.width() || mat.rows != grey.height() || mat.type() != CV_8UC1)
        return false;
    for (int y = 0; y < mat.rows; ++y)
        if (!std::equal(mat.ptr<uchar>(y), mat.ptr<uchar>(y) + mat.cols, grey.constScanLine(y)))
            return false;
    return true;
}

} // namespace

// Verification reads a photo's current copy instead of the file; a copy missing, damaged or made
// before the file changed is passed over for the file, and made again from it.
TEST(ReducedImageReader, AnOriginalIsReadFromItsCopyWhileTheCopyIsGood)
{
    const TempDataHome home;
    QTemporaryDir dir;
    const VerificationCopyStore copies(AppPaths::verificationCopyFolder());
    const QString photo = writeFile(dir.path(), "photo.jpg", encodeImage(patternImage(1000, 750, 1), "jpeg", 90));
    const QImage fromFile = VerificationCopy::ofFile(readFileContents(photo));
    const int side = VerificationCopy::longSide;

    // Missing: read from the file, and the copy made.
    EXPECT_TRUE(sameGrey(ReducedImageReader::original(photo, side), fromFile));
    ASSERT_TRUE(copies.isCurrent(photo));

    // A current copy is what verification sees, whatever the file holds.
    QImage flat(500, 375, QImage::Format_Grayscale8);
    flat.fill(77);
    copies.write(photo, *VerificationCopyStore::Stamp::of(photo), flat);
    EXPECT_TRUE(sameGrey(ReducedImageReader::original(photo, side), flat));

    const auto fallsBackAndRemakes = [&](const char* how) {
        SCOPED_TRACE(how);
        EXPECT_TRUE(sameGrey(ReducedImageReader::original(photo, side), fromFile));
        const std::optional<QImage> remade = copies.read(photo);
        ASSERT_TRUE(remade);
        EXPECT_NE(remade->pixel(10, 10), flat.pixel(10, 10));
    };
    // Damaged.
    copies.write(photo, *VerificationCopyStore::Stamp::of(photo), flat);
    const QString copyFile = copies.copyPath(photo);
    writeFile(copies.folder(), QFileInfo(copyFile).fileName(), readFileContents(copyFile).left(40));
    fallsBackAndRemakes("damaged");
    // Stale: made from the file as it was a minute earlier.
    VerificationCopyStore::Stamp earlier = *VerificationCopyStore::Stamp::of(photo);
    earlier.modifiedMs -= 60000;
    copies.write(photo, earlier, flat);
    fallsBackAndRemakes("stale");

    EXPECT_TRUE(ReducedImageReader::original(dir.filePath("missing.jpg"), side).empty());
}
