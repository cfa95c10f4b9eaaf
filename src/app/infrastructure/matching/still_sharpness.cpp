#include "infrastructure/matching/still_sharpness.h"

#include <opencv2/imgproc.hpp>

namespace kavren {

namespace {

// Calibrated on synthetic stills with sensor noise: a Gaussian blur of sigma 2 px or more at
// 1000 px keeps more than this share of its detail, a sharp still far less.
constexpr double kBlurryShare = 0.3;

double laplacianEnergy(const cv::Mat& grey)
{
    cv::Mat laplacian;
    cv::Laplacian(grey, laplacian, CV_32F);
    cv::Scalar mean;
    cv::Scalar deviation;
    cv::meanStdDev(laplacian, mean, deviation);
    return deviation[0] * deviation[0];
}

} // namespace

double StillSharpness::survivingDetail(const cv::Mat& grey)
{
    // Sensor noise is finer than any detail that matters: measured on a copy a little smoothed.
    cv::Mat steady;
    cv::GaussianBlur(grey, steady, {0, 0}, 1.0);
    cv::Mat softer;
    cv::GaussianBlur(steady, softer, {0, 0}, 1.5);
    const double energy = laplacianEnergy(steady);
    return energy > 0.0 ? laplacianEnergy(softer) / energy : 1.0;
}

bool StillSharpness::isBlurry(const cv::Mat& grey)
{
    return survivingDetail(grey) > kBlurryShare;
}

} // namespace kavren
