#pragma once

#include "infrastructure/image/decoded_image.h"
#include "infrastructure/image/preprocess_config.h"

#include <QCoro/QCoroTask>
#include <QSize>
#include <QString>

#include <vector>

namespace kavren {

// Turns an image into the embedding model's input: the centre crop of the image scaled so that
// its shorter side fits the target, normalised per channel and laid out plane by plane (all red
// values, then green, then blue; rows top to bottom, each left to right).
class ImagePreprocessor {
public:
    explicit ImagePreprocessor(PreprocessConfig config = {}) : config_(config) {}

    const PreprocessConfig& config() const { return config_; }

    // Reads, decodes and transforms the file on a worker thread. Fails with ArgumentError
    // "File not found: {path}" or "Unable to decode image bytes: {path}".
    QCoro::Task<std::vector<float>> preprocessFile(QString filePath) const;

    // The tensor of an image already decoded; safe on any thread.
    std::vector<float> preprocessImage(const DecodedImage& image) const;

    // The scaled size for a decoded width and height: the shorter side becomes the target.
    QSize scaledSizeFor(int width, int height) const;
    // Top-left corner of the centre crop in a picture of the scaled size.
    QPoint cropOriginFor(QSize scaled) const;

private:
    std::vector<float> preprocessFileNow(const QString& filePath) const;

    PreprocessConfig config_;
};

} // namespace kavren
