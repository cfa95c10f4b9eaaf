#pragma once

#include "infrastructure/matching/local_features.h"

#include <QDateTime>
#include <QString>

#include <opencv2/core.hpp>

#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace kavren {

// An image as verification compares it: grey at the reading size, and its local features.
struct DescribedImage {
    cv::Mat grey;
    LocalFeatures features;

    static DescribedImage of(cv::Mat grey, const MatchingParameters& parameters);
};

// Originals lately read and described, so that the rounds of one search, and a search repeated,
// read each file once. A file changed since (its size or time) is read again. Safe to share
// between threads.
class DescribedOriginals {
public:
    DescribedOriginals(std::size_t capacity, const MatchingParameters& parameters);

    // The original at path read at the reading side and described; an image with no pixels when
    // the file cannot be read (not kept).
    std::shared_ptr<const DescribedImage> of(const QString& path);

private:
    struct Kept {
        qint64 size = 0;
        QDateTime modified;
        std::shared_ptr<const DescribedImage> image;
        std::list<QString>::iterator use;
    };

    std::mutex mutex_;
    std::size_t capacity_;
    MatchingParameters parameters_;
    std::list<QString> uses_; // the most recently used first
    std::unordered_map<QString, Kept> kept_;
};

} // namespace kavren
