// Feeds arbitrary bytes as a photo's content through the image work of indexing (one decode for
// the thumbnail and the model tensor) and of the search (boundary detection), on the calling
// thread: the services only add a worker hop and file access around these steps. Whatever
// decodes must give a thumbnail of the right size that encodes, a tensor of finite values and a
// proposal inside the frame; whatever does not must fail with the message people are shown.

#include "core/errors/exceptions.h"
#include "infrastructure/image/image_codec.h"
#include "infrastructure/image/image_preprocessor.h"
#include "infrastructure/image/photo_boundary_detector.h"
#include "infrastructure/image/thumbnail_generator.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

using namespace kavren;

namespace {

const QString undecodable = QStringLiteral("Unsupported or corrupt image format: photo.jpg");
constexpr int thumbnailSide = 256;

void require(bool condition)
{
    if (!condition)
        std::abort();
}

void checkThumbnail(const DecodedImage& decoded)
{
    const QImage thumbnail = ThumbnailGenerator::thumbnailImage(decoded, thumbnailSide);
    require(!thumbnail.isNull());
    // At most the thumbnail side on the side that was scaled to it; a picture stored sideways
    // may come out longer on its other side once upright.
    require(std::min(thumbnail.width(), thumbnail.height()) <= thumbnailSide);
    const int longest = std::max({thumbnailSide, decoded.width(), decoded.height()});
    require(std::max(thumbnail.width(), thumbnail.height()) <= longest);
    require(!ImageCodec::encodeJpeg(thumbnail, 85).isEmpty());
}

void checkTensor(const DecodedImage& decoded)
{
    const std::vector<float> tensor = ImagePreprocessor().preprocessImage(decoded);
    require(tensor.size() == 150528u);
    for (const float value : tensor)
        require(std::isfinite(value));
}

void checkDetection(const DecodedImage& decoded)
{
    const CropRect rect = PhotoBoundaryDetector::detect(decoded.pixels);
    require(0 <= rect.left && rect.left < rect.right && rect.right <= 1);
    require(0 <= rect.top && rect.top < rect.bottom && rect.bottom <= 1);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Image plugins are found through the application object; it lives for the whole run.
    static QCoreApplication app(*argc, *argv);
    // The image readers' complaints about each broken input would bury the fuzzer's own output.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const DecodedImage decoded = ImageCodec::decodeOr<GeneralException>(bytes, undecodable);
        require(decoded.width() > 0 && decoded.height() > 0);
        checkThumbnail(decoded);
        checkTensor(decoded);
        checkDetection(decoded);
    } catch (const GeneralException& error) {
        require(error.message() == undecodable || error.message().startsWith(undecodable + " (image too large"));
    }
    return 0;
}
