#include "infrastructure/image/thumbnail_generator.h"

#include "core/errors/app_failure.h"
#include "core/errors/exceptions.h"
#include "core/logging/app_logger.h"
#include "core/utils/file_contents.h"
#include "core/utils/worker.h"
#include "infrastructure/image/image_codec.h"
#include "infrastructure/image/image_preprocessor.h"
#include "infrastructure/image/image_resizer.h"
#include "infrastructure/image/verification_copy.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace kavren {

namespace {

const QString logTag = QStringLiteral("Thumbnail");

bool hasContent(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.size() > 0;
}

} // namespace

ThumbnailGenerator::ThumbnailGenerator(QString thumbnailDir, PreprocessConfig modelInput, int thumbnailSize,
                                       int jpegQuality)
    : thumbnailDir_(std::move(thumbnailDir)), modelInput_(modelInput), thumbnailSize_(thumbnailSize),
      jpegQuality_(jpegQuality)
{
}

QCoro::Task<> ThumbnailGenerator::init()
{
    QDir().mkpath(thumbnailDir_);
    co_return;
}

std::optional<VerificationCopyStore> ThumbnailGenerator::copies() const
{
    if (copyFolder_.isEmpty())
        return std::nullopt;
    return VerificationCopyStore(copyFolder_);
}

QString ThumbnailGenerator::getThumbnailPath(const QString& key) const
{
    return QDir(thumbnailDir_).filePath(key + QStringLiteral(".jpg"));
}

QCoro::Task<ThumbnailResult> ThumbnailGenerator::generateThumbnail(QString fileHash, bool includeTensor,
                                                                   QString filePath)
{
    const QString thumbnailPath = getThumbnailPath(fileHash);
    if (!includeTensor && hasContent(thumbnailPath)) {
        auto reading = runOnWorker([filePath] { return readDimensionsOnly(filePath); });
        const auto size = co_await std::move(reading);
        if (size)
            co_return ThumbnailResult{size->width(), size->height(), thumbnailPath, std::nullopt, std::nullopt};
    }

    const ThumbnailParams params{filePath, thumbnailPath, thumbnailSize_, jpegQuality_, includeTensor, modelInput_,
                                 includeTensor ? copyFolder_ : QString()};
    std::exception_ptr error;
    try {
        auto work = runOnWorker([params] { return processImageInWorker(params); });
        ThumbnailResult result = co_await std::move(work);
        if (result.copyFailure)
            AppLogger::warning(*result.copyFailure, logTag);
        co_return result;
    } catch (...) {
        error = std::current_exception();
    }
    AppLogger::warning(QStringLiteral("Failed to generate thumbnail for %1: %2").arg(filePath, errorText(error)),
                       error, stackTraceOf(error), logTag);
    std::rethrow_exception(error);
}

ThumbnailResult ThumbnailGenerator::processImageInWorker(const ThumbnailParams& params)
{
    if (!QFileInfo(params.filePath).isFile())
        throw GeneralException(QStringLiteral("Source image file not found: %1").arg(params.filePath));
    // Taken before the read: a file changed while it is read leaves a copy that is never used.
    const std::optional<VerificationCopyStore::Stamp> stamp =
        params.copyFolder.isEmpty() ? std::nullopt : VerificationCopyStore::Stamp::of(params.filePath);
    const QByteArray bytes = readFileContents(params.filePath);
    if (bytes.isEmpty())
        throw GeneralException(QStringLiteral("Image file is empty (0 bytes): %1").arg(params.filePath));
    const DecodedImage decoded = ImageCodec::decodeOr<GeneralException>(
        bytes, QStringLiteral("Unsupported or corrupt image format: %1").arg(params.filePath));

    const int width = decoded.width();
    const int height = decoded.height();
    if (!hasContent(params.thumbnailPath)) {
        const QImage thumbnail = thumbnailImage(decoded, params.thumbnailSize);
        writeThumbnail(params, ImageCodec::encodeJpeg(thumbnail, params.jpegQuality));
    }

    std::optional<std::vector<float>> tensor;
    if (params.includeTensor)
        tensor = ImagePreprocessor(params.modelInput).preprocessImage(decoded);
    return ThumbnailResult{width, height, params.thumbnailPath, std::move(tensor), writeCopy(params, stamp, decoded)};
}

std::optional<QString> ThumbnailGenerator::writeCopy(const ThumbnailParams& params,
                                                     const std::optional<VerificationCopyStore::Stamp>& stamp,
                                                     const DecodedImage& decoded)
{
    if (!stamp)
        return std::nullopt;
    try {
        VerificationCopyStore(params.copyFolder).write(params.filePath, *stamp, VerificationCopy::of(decoded));
        return std::nullopt;
    } catch (...) {
        return errorText(std::current_exception());
    }
}

QImage ThumbnailGenerator::thumbnailImage(const DecodedImage& image, int size)
{
    const int width = image.width();
    const int height = image.height();
    // A small picture is stored at its own size, but upright like every other thumbnail.
    if (width <= size && height <= size)
        return ImageResizer::upright(image);
    return width < height ? ImageResizer::resizeToHeight(image, size) : ImageResizer::resizeToWidth(image, size);
}

void ThumbnailGenerator::writeThumbnail(const ThumbnailParams& params, const QByteArray& jpeg)
{
    QDir().mkpath(QFileInfo(params.thumbnailPath).absolutePath());
    // Written aside and renamed into place: a thumbnail that exists is trusted without being
    // read, so a half-written one must never appear under the final name.
    QSaveFile file(params.thumbnailPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size() || !file.commit())
        throw GeneralException(
            QStringLiteral("Cannot write thumbnail %1: %2").arg(params.thumbnailPath, file.errorString()));
}

std::optional<QSize> ThumbnailGenerator::readDimensionsOnly(const QString& filePath)
{
    try {
        if (!QFileInfo(filePath).isFile())
            return std::nullopt;
        const auto decoded = ImageCodec::decode(readFileContents(filePath));
        if (!decoded)
            return std::nullopt;
        return decoded->pixels.size();
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace kavren
