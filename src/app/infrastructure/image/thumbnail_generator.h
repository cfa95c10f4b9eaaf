#pragma once

#include "infrastructure/image/decoded_image.h"
#include "infrastructure/image/preprocess_config.h"
#include "infrastructure/image/thumbnail_params.h"
#include "infrastructure/image/thumbnail_result.h"
#include "infrastructure/image/verification_copy_store.h"

#include <QCoro/QCoroTask>
#include <QSize>
#include <QString>

#include <optional>

namespace kavren {

// Makes the small JPEG preview of each photo, named by the photo's content hash so that
// identical files share one and a moved file keeps its own. The same decode can also yield the
// model input tensor and the photo's verification copy, so the indexer decodes every photo only
// once; modelInput is the embedding service's own preprocessing, so both make the same tensor of
// a photo.
class ThumbnailGenerator {
public:
    ThumbnailGenerator(QString thumbnailDir, PreprocessConfig modelInput, int thumbnailSize = 256,
                       int jpegQuality = 85);

    // Where the decode that makes a tensor also leaves the file's verification copy; none are
    // made unless set.
    void setCopyFolder(QString folder) { copyFolder_ = std::move(folder); }
    // The verification copies, which follow the photos' lives; none when no folder is set.
    std::optional<VerificationCopyStore> copies() const;

    const QString& thumbnailDir() const { return thumbnailDir_; }
    int thumbnailSize() const { return thumbnailSize_; }
    int jpegQuality() const { return jpegQuality_; }

    // Creates the thumbnail folder when it is missing.
    QCoro::Task<> init();

    QString getThumbnailPath(const QString& key) const;

    // Without a tensor an existing thumbnail is reused and only the source's size is read;
    // otherwise one worker decodes the source for both. Failures are logged and raised.
    QCoro::Task<ThumbnailResult> generateThumbnail(QString fileHash, bool includeTensor, QString filePath);

    // The picture stored as a thumbnail: upright at its own size when both its sides fit within
    // size, otherwise scaled so that its longer stored side becomes size.
    static QImage thumbnailImage(const DecodedImage& image, int size);

private:
    static ThumbnailResult processImageInWorker(const ThumbnailParams& params);
    static std::optional<QSize> readDimensionsOnly(const QString& filePath);
    static void writeThumbnail(const ThumbnailParams& params, const QByteArray& jpeg);
    // The copy of the decoded file, stamped with the file as it was before it was read; why it
    // could not be written, if it could not.
    static std::optional<QString> writeCopy(const ThumbnailParams& params,
                                            const std::optional<VerificationCopyStore::Stamp>& stamp,
                                            const DecodedImage& decoded);

    QString thumbnailDir_;
    PreprocessConfig modelInput_;
    int thumbnailSize_;
    int jpegQuality_;
    QString copyFolder_;
};

} // namespace kavren
