#include "infrastructure/image/image_cropper_service.h"

#include "core/errors/exceptions.h"
#include "core/logging/app_logger.h"
#include "core/utils/file_contents.h"
#include "core/utils/worker.h"
#include "infrastructure/image/image_codec.h"
#include "infrastructure/image/image_notes.h"
#include "infrastructure/image/image_resizer.h"
#include "infrastructure/image/photo_boundary_detector.h"
#include "infrastructure/image/pixel_buffer_pool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <optional>

namespace kavren {

namespace {

const QString tag = QStringLiteral("ImageCropper");
constexpr int queryJpegQuality = 95;

void requireFile(const QString& path)
{
    if (!QFileInfo(path).isFile())
        throw FileNotFoundException(path);
}

struct Detection {
    CropRect rect;
    // Unset when the file did not decode.
    std::optional<DecodedStill> still;
};

Detection detectInFile(const QString& imagePath)
{
    requireFile(imagePath);
    DecodedStill still = DecodedStill::of(imagePath);
    // A JPEG comes out upright, other formats as stored.
    std::optional<DecodedImage> decoded = ImageCodec::decode(readFileContents(imagePath));
    if (!decoded)
        return {decodeFailureCropRect, std::nullopt};
    still.image = std::make_shared<const DecodedImage>(std::move(*decoded));
    return {PhotoBoundaryDetector::detect(still.image->pixels), std::move(still)};
}

// A clockwise turn as the EXIF orientation that asks for it; any angle but a quarter turn leaves
// the image as it is.
int orientationTurning(int rotation)
{
    switch (rotation) {
    case 90: return 6;
    case 180: return 3;
    case 270: return 8;
    default: return 1;
    }
}

// Rounds half away from zero, then clamps.
int roundedInto(double value, int low, int high)
{
    return int(std::clamp(std::round(value), double(low), double(high)));
}

// The block is never empty and never leaves the image, whatever the rectangle says.
QRect pixelBox(const CropRect& rect, QSize size)
{
    const int x = roundedInto(rect.left * size.width(), 0, size.width() - 1);
    const int y = roundedInto(rect.top * size.height(), 0, size.height() - 1);
    const int w = roundedInto(rect.width() * size.width(), 1, size.width() - x);
    const int h = roundedInto(rect.height() * size.height(), 1, size.height() - y);
    return QRect(x, y, w, h);
}

void writeReplacing(const QString& path, const QByteArray& bytes)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw GeneralException(QStringLiteral("Cannot create folder %1").arg(folder));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw GeneralException(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
}

// The still the detection kept when the file is unchanged since, else the file decoded now.
std::shared_ptr<const DecodedImage> stillAt(const QString& imagePath, const std::optional<DecodedStill>& kept)
{
    if (kept && kept->isOf(imagePath))
        return kept->image;
    return std::make_shared<const DecodedImage>(ImageCodec::decodeOr<GeneralException>(
        readFileContents(imagePath), QStringLiteral("Failed to decode image from %1").arg(imagePath)));
}

QSize cropToFile(const QString& imagePath, const std::optional<DecodedStill>& kept, const CropRect& cropRect,
                 const QString& outputPath, int rotation)
{
    if (std::isnan(cropRect.left) || std::isnan(cropRect.top) || std::isnan(cropRect.right)
        || std::isnan(cropRect.bottom))
        throw ArgumentError(QStringLiteral("Crop rectangle has an edge that is not a number"));
    requireFile(imagePath);
    const std::shared_ptr<const DecodedImage> still = stillAt(imagePath, kept);
    const DecodedImage& decoded = *still;
    // Only the cut is turned, in one pass: no turned copy of the whole still is made.
    const DecodedImage turning{decoded.pixels, orientationTurning(rotation)};
    const QSize turned = ImageResizer::uprightSize(turning);
    const QRect box = pixelBox(cropRect, turned);
    QImage cut = ImageResizer::resize(turning, turned, box);
    // A turned cut keeps what QImage's turn and copy would keep: the notes, but no colour space.
    if (turning.orientation != 1)
        copyTurnNotes(decoded.pixels, cut);
    writeReplacing(outputPath, ImageCodec::encodeJpeg(cut, queryJpegQuality));
    return box.size();
}

QImage uprightOf(const QString& imagePath, const std::optional<DecodedStill>& kept)
{
    requireFile(imagePath);
    const std::shared_ptr<const DecodedImage> still = stillAt(imagePath, kept);
    return still->orientation == 1 ? still->pixels : ImageResizer::upright(*still);
}

void logCut(const QString& imagePath, const QString& outputPath, QSize written)
{
    AppLogger::info(QStringLiteral("Cropped image %1 -> %2 (%3 x %4)")
                        .arg(imagePath, outputPath, QString::number(written.width()),
                             QString::number(written.height())),
                    tag);
}

} // namespace

QCoro::Task<CropRect> ImageCropperService::detectPhotoBoundary(QString imagePath)
{
    // A new still: the one kept before is let go before this one is decoded.
    kept_.reset();
    try {
        auto work = runOnWorker([imagePath] { return detectInFile(imagePath); });
        Detection detection = co_await std::move(work);
        kept_ = std::move(detection.still);
        co_return detection.rect;
    } catch (...) {
        AppLogger::warning(QStringLiteral("Auto-boundary detection failed, fallback to default inset: %1")
                               .arg(errorText(std::current_exception())),
                           tag);
    }
    co_return defaultCropInset;
}

QCoro::Task<QString> ImageCropperService::cropImage(QString imagePath, CropRect cropRect, QString outputPath,
                                                     int rotation)
{
    auto work = runOnWorker([imagePath, kept = kept_, cropRect, outputPath, rotation] {
        return cropToFile(imagePath, kept, cropRect, outputPath, rotation);
    });
    const QSize written = co_await std::move(work);
    logCut(imagePath, outputPath, written);
    co_return outputPath;
}

QCoro::Task<QImage> ImageCropperService::uprightStill(QString imagePath)
{
    auto work = runOnWorker([imagePath, kept = kept_] { return uprightOf(imagePath, kept); });
    co_return co_await std::move(work);
}

QCoro::Task<QString> ImageCropperService::writeQueryImage(QString imagePath, QImage cut, QString outputPath)
{
    auto work = runOnWorker([cut, outputPath] {
        writeReplacing(outputPath, ImageCodec::encodeJpeg(cut, queryJpegQuality));
        return cut.size();
    });
    const QSize written = co_await std::move(work);
    logCut(imagePath, outputPath, written);
    co_return outputPath;
}

void ImageCropperService::releaseUnusedMemory()
{
    PixelBufferPool::releaseUnused();
}

} // namespace kavren
