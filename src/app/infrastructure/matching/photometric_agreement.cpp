#include "infrastructure/matching/photometric_agreement.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace kavren {

namespace {

constexpr double kSoftening = 1.2;
// Blocks of about this many pixels at the reading size: larger than what a slightly imperfect
// alignment moves, smaller than a moved subject.
constexpr int kBlock = 16;
// The structure term's stabiliser (SSIM's C2 for 8-bit tones): flat blocks count as agreeing.
constexpr double kStabiliser = 58.5;
// Two frames differ in a block whose structures agree less than this.
constexpr double kDifferent = 0.8;
// A block of the query flatter than this (tone spread in grey levels, squared) is glare, a burnt
// highlight or blur: it cannot tell which texture was printed and would favour the flatter frame.
constexpr float kFlatQuery = 9.0f;
// Fewer differing blocks than this are chance (noise, interpolation), not a different picture.
constexpr int kFewestDifferent = 3;

// Per-block means of an image, by area averaging onto the block grid.
cv::Mat blockMeans(const cv::Mat& image, const cv::Size& grid)
{
    cv::Mat means;
    cv::resize(image, means, grid, 0, 0, cv::INTER_AREA);
    return means;
}

struct BlockMoments {
    cv::Mat mean;
    cv::Mat variance;
};

cv::Size gridOf(const cv::Mat& query)
{
    return {std::max(1, query.cols / kBlock), std::max(1, query.rows / kBlock)};
}

BlockMoments momentsOf(const cv::Mat& pixels, const cv::Size& grid)
{
    BlockMoments moments{blockMeans(pixels, grid), {}};
    moments.variance = blockMeans(pixels.mul(pixels), grid) - moments.mean.mul(moments.mean);
    return moments;
}

// SSIM's contrast-structure term per block: 1 where the two have the same texture.
cv::Mat structureAgreement(const cv::Mat& x, const BlockMoments& xm, const cv::Mat& y, const BlockMoments& ym,
                           const cv::Size& grid)
{
    const cv::Mat covariance = blockMeans(x.mul(y), grid) - xm.mean.mul(ym.mean);
    cv::Mat agreement;
    cv::divide(2 * covariance + kStabiliser, xm.variance + ym.variance + kStabiliser, agreement);
    return agreement;
}

} // namespace

cv::Mat AlignedFrame::softened(const cv::Mat& grey)
{
    cv::Mat soft;
    grey.convertTo(soft, CV_32F);
    cv::GaussianBlur(soft, soft, {0, 0}, kSoftening);
    return soft;
}

AlignedFrame AlignedFrame::of(const cv::Mat& softQuery, const cv::Mat& candidateGrey, const cv::Mat& queryToCandidate)
{
    AlignedFrame frame;
    if (softQuery.empty() || candidateGrey.empty() || queryToCandidate.empty())
        return frame;
    cv::Mat aligned;
    cv::warpPerspective(candidateGrey, aligned, queryToCandidate, softQuery.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP);
    cv::warpPerspective(cv::Mat(candidateGrey.size(), CV_8UC1, cv::Scalar(255)), frame.covered, queryToCandidate,
                        softQuery.size(), cv::INTER_NEAREST | cv::WARP_INVERSE_MAP);
    // The outermost pixels of the candidate blur into its border: they do not count as covered.
    cv::erode(frame.covered, frame.covered, cv::getStructuringElement(cv::MORPH_RECT, {5, 5}));
    frame.coverage = double(cv::countNonZero(frame.covered)) / double(softQuery.total());
    frame.pixels = softened(aligned);
    cv::Scalar queryMean, querySpread, mean, spread;
    cv::meanStdDev(softQuery, queryMean, querySpread, frame.covered);
    cv::meanStdDev(frame.pixels, mean, spread, frame.covered);
    if (spread[0] > 0.0)
        frame.pixels = (frame.pixels - mean[0]) * (querySpread[0] / spread[0]) + queryMean[0];
    const cv::Size grid = gridOf(softQuery);
    const BlockMoments query = momentsOf(softQuery, grid);
    const BlockMoments own = momentsOf(frame.pixels, grid);
    frame.blockMean = own.mean;
    frame.blockVariance = own.variance;
    frame.queryVariance = query.variance;
    frame.queryStructure = structureAgreement(softQuery, query, frame.pixels, own, grid);
    return frame;
}

double PhotometricAgreement::correlation(const cv::Mat& softQuery, const AlignedFrame& candidate)
{
    if (candidate.coverage <= 0.0)
        return 0.0;
    cv::Scalar queryMean, querySpread, mean, spread;
    cv::meanStdDev(softQuery, queryMean, querySpread, candidate.covered);
    cv::meanStdDev(candidate.pixels, mean, spread, candidate.covered);
    if (querySpread[0] <= 0.0 || spread[0] <= 0.0)
        return 0.0;
    const cv::Mat product = (softQuery - queryMean[0]).mul(candidate.pixels - mean[0]);
    return cv::mean(product, candidate.covered)[0] / (querySpread[0] * spread[0]);
}

FrameDistinction PhotometricAgreement::distinction(const cv::Mat& softQuery, const AlignedFrame& a,
                                                          const AlignedFrame& b)
{
    if (a.coverage <= 0.0 || b.coverage <= 0.0)
        return {};
    const cv::Size grid = gridOf(softQuery);
    cv::Mat both;
    cv::bitwise_and(a.covered, b.covered, both);
    cv::Mat coveredShare;
    blockMeans(both, grid).convertTo(coveredShare, CV_32F, 1.0 / 255.0);
    const cv::Mat between = structureAgreement(a.pixels, {a.blockMean, a.blockVariance}, b.pixels,
                                               {b.blockMean, b.blockVariance}, grid);
    const cv::Mat& queryA = a.queryStructure;
    const cv::Mat& queryB = b.queryStructure;
    double weighed = 0.0;
    double weights = 0.0;
    int different = 0;
    for (int y = 0; y < grid.height; ++y) {
        for (int x = 0; x < grid.width; ++x) {
            const float apart = kDifferent - between.at<float>(y, x);
            if (coveredShare.at<float>(y, x) < 0.99f || apart <= 0.0f || a.queryVariance.at<float>(y, x) < kFlatQuery)
                continue;
            ++different;
            weighed += apart * (queryA.at<float>(y, x) - queryB.at<float>(y, x));
            weights += apart;
        }
    }
    if (different < kFewestDifferent)
        return {};
    return {true, weighed / weights};
}

} // namespace kavren
