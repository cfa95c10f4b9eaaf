#include "infrastructure/matching/described_image.h"

#include "infrastructure/matching/reduced_image_reader.h"

#include <QFileInfo>

namespace kavren {

DescribedImage DescribedImage::of(cv::Mat grey, const MatchingParameters& parameters)
{
    DescribedImage image{std::move(grey), {}};
    image.features = LocalFeatures::of(image.grey, parameters);
    return image;
}

DescribedOriginals::DescribedOriginals(std::size_t capacity, const MatchingParameters& parameters)
    : capacity_(capacity), parameters_(parameters)
{
}

std::shared_ptr<const DescribedImage> DescribedOriginals::of(const QString& path)
{
    const QFileInfo file(path);
    const qint64 size = file.size();
    const QDateTime modified = file.lastModified();
    {
        const std::lock_guard lock(mutex_);
        const auto found = kept_.find(path);
        if (found != kept_.end() && found->second.size == size && found->second.modified == modified) {
            uses_.splice(uses_.begin(), uses_, found->second.use);
            return found->second.image;
        }
    }
    // Read outside the lock: other threads read their own files meanwhile.
    auto image = std::make_shared<const DescribedImage>(
        DescribedImage::of(ReducedImageReader::original(path, parameters_.readingSide), parameters_));
    if (image->grey.empty())
        return image;
    const std::lock_guard lock(mutex_);
    if (const auto found = kept_.find(path); found != kept_.end()) {
        uses_.erase(found->second.use);
        kept_.erase(found);
    }
    uses_.push_front(path);
    kept_.emplace(path, Kept{size, modified, image, uses_.begin()});
    while (kept_.size() > capacity_) {
        kept_.erase(uses_.back());
        uses_.pop_back();
    }
    return image;
}

} // namespace kavren
