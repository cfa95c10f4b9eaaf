#include "infrastructure/matching/photometric_agreement.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace kavren {

namespace {

// A print is softer than its file: both are compared a little blurred.
constexpr double kSoftening = 1.2;

} // namespace

double PhotometricAgreement::of(const cv::Mat& queryGrey, const cv::Mat& candidateGrey, const cv::Mat& queryToCandidate)
{
    if (queryGrey.empty() || candidateGrey.empty() || queryToCandidate.empty())
        return 0.0;
    cv::Mat aligned;
    cv::warpPerspective(candidateGrey, aligned, queryToCandidate, queryGrey.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP);
    cv::Mat covered;
    cv::warpPerspective(cv::Mat(candidateGrey.size(), CV_8UC1, cv::Scalar(255)), covered, queryToCandidate,
                        queryGrey.size(), cv::INTER_NEAREST | cv::WARP_INVERSE_MAP);
    // The outermost pixels of the candidate blur into its border: they do not count as covered.
    cv::erode(covered, covered, cv::getStructuringElement(cv::MORPH_RECT, {5, 5}));
    const double coverage = double(cv::countNonZero(covered)) / double(queryGrey.total());
    if (coverage <= 0.0)
        return 0.0;

    cv::Mat query;
    cv::Mat candidate;
    cv::GaussianBlur(queryGrey, query, {0, 0}, kSoftening);
    cv::GaussianBlur(aligned, candidate, {0, 0}, kSoftening);
    query.convertTo(query, CV_32F);
    candidate.convertTo(candidate, CV_32F);
    cv::Scalar queryMean;
    cv::Scalar querySpread;
    cv::Scalar candidateMean;
    cv::Scalar candidateSpread;
    cv::meanStdDev(query, queryMean, querySpread, covered);
    cv::meanStdDev(candidate, candidateMean, candidateSpread, covered);
    if (querySpread[0] <= 0.0 || candidateSpread[0] <= 0.0)
        return 0.0;
    cv::Mat product = (query - queryMean[0]).mul(candidate - candidateMean[0]);
    const double correlation = cv::mean(product, covered)[0] / (querySpread[0] * candidateSpread[0]);
    return coverage * std::max(correlation, 0.0);
}

} // namespace kavren
