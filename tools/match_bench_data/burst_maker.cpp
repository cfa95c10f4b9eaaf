/*
 * Derives several frames from one scene by zooming and shifting it, pasting one patch a little off
 * its place and changing the exposure. The patch rectangle and the shuffled exposure steps are
 * drawn once per call, while framing and patch offset are drawn anew for each frame. Frames start
 * from the same float copy of the scene, so changes do not add up from one to the next, and
 * rounding to 8 bits comes last.
 */
#include "burst_maker.h"

#include "camera_effects.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace kavren::benchdata {

namespace {

// Zoomed in by zoom and shifted by at most what the zoom leaves, so no frame shows past the scene.
cv::Mat reframe(const cv::Mat& scene, double zoom, RandomDraws& random)
{
    // A zoom of 1.05 gives a room of 0.025. Together with the centring term of -0.025 the total
    // shift lies between -0.05 and 0 of the width, so both edges still sample inside the scene.
    const double room = (zoom - 1.0) / 2.0;
    const double dx = random.uniform(-room, room) * scene.cols;
    const double dy = random.uniform(-room, room) * scene.rows;
    cv::Mat affine = (cv::Mat_<double>(2, 3) << zoom, 0, (1 - zoom) * scene.cols / 2 + dx,
                      0, zoom, (1 - zoom) * scene.rows / 2 + dy);
    cv::Mat frame;
    cv::warpAffine(scene, frame, affine, scene.size(), cv::INTER_LINEAR, cv::BORDER_REFLECT);
    return frame;
}

// The subject's patch pasted shifted by offset, feathered so that no hard seam appears.
void moveRegion(cv::Mat& frame, const cv::Rect& subject, cv::Point offset)
{
    const cv::Rect bounds(0, 0, frame.cols, frame.rows);
    const cv::Rect target = (subject + offset) & bounds;
    // Derived from the clipped target, so that both rectangles have one size and the loop can
    // index them together.
    const cv::Rect source = target - offset;
    if (target.empty() || (source & bounds) != source)
        return;
    cv::Mat mask(target.size(), CV_32FC1, cv::Scalar(0));
    const int feather = std::max(2, std::min(target.width, target.height) / 8);
    cv::rectangle(mask, cv::Rect(feather, feather, target.width - 2 * feather, target.height - 2 * feather),
                  cv::Scalar(1), cv::FILLED);
    cv::GaussianBlur(mask, mask, cv::Size(), feather / 2.0);
    cv::Mat patch;
    // A copy is needed because source and target overlap for small offsets, and the loop would
    // otherwise read pixels it has already blended.
    frame(source).copyTo(patch);
    cv::Mat region = frame(target);
    for (int y = 0; y < target.height; ++y) {
        const auto* weights = mask.ptr<float>(y);
        const auto* from = patch.ptr<cv::Vec3f>(y);
        auto* to = region.ptr<cv::Vec3f>(y);
        for (int x = 0; x < target.width; ++x)
            to[x] = to[x] * (1.0f - weights[x]) + from[x] * weights[x];
    }
}

} // namespace

std::vector<cv::Mat> BurstMaker::frames(const cv::Mat& scene, int count, RandomDraws& random)
{
    const cv::Size subjectSize(static_cast<int>(scene.cols * random.uniform(0.15, 0.25)),
                               static_cast<int>(scene.rows * random.uniform(0.15, 0.25)));
    // The patch ends at 0.6 + 0.25 = 0.85 of the frame at most and moves by up to 0.05, so it
    // stays inside.
    const cv::Rect subject(static_cast<int>(random.uniform(0.15, 0.6) * scene.cols),
                           static_cast<int>(random.uniform(0.15, 0.6) * scene.rows), subjectSize.width,
                           subjectSize.height);
    // Exposure brackets around the first frame, in a shuffled order.
    std::vector<double> stops{0.0, -0.3, 0.3, -0.6, 0.6};
    for (std::size_t i = stops.size() - 1; i > 0; --i)
        std::swap(stops[i], stops[static_cast<std::size_t>(random.integer(0, static_cast<int>(i)))]);

    cv::Mat floatScene;
    scene.convertTo(floatScene, CV_32FC3);
    std::vector<cv::Mat> result;
    for (int k = 0; k < count; ++k) {
        cv::Mat frame = reframe(floatScene, random.uniform(1.0, 1.05), random);
        moveRegion(frame, subject,
                   cv::Point(static_cast<int>(random.uniform(-0.05, 0.05) * scene.cols),
                             static_cast<int>(random.uniform(-0.05, 0.05) * scene.rows)));
        // With more than five frames the steps repeat: the sixth gets the same stop as the first.
        camera_effects::exposure(frame, stops[static_cast<std::size_t>(k) % stops.size()]);
        frame.convertTo(frame, CV_8UC3);
        result.push_back(frame);
    }
    return result;
}

} // namespace kavren::benchdata
