#pragma once

#include "random_draws.h"

#include <opencv2/core.hpp>

namespace kavren::benchdata {

// What a camera or a scanner does to what it sees. Each works on a 32-bit float RGB image in 0..255
// and leaves values outside that range for the final conversion to clip.
namespace camera_effects {

// A linear falloff across the frame and a darker rim: a desk lamp from one side.
void unevenLight(cv::Mat& image, double strength, RandomDraws& random);
// A soft bright spot pulled towards white, as a lamp's reflection on glossy paper.
void glare(cv::Mat& image, cv::Point2f centre, double radius, double strength);
// Per-channel gains: a white balance that is a little off.
void colourCast(cv::Mat& image, double red, double blue);
void defocus(cv::Mat& image, double sigma);
void sensorNoise(cv::Mat& image, double sigma, RandomDraws& random);
// Contrast and brightness through a gamma curve, as an exposure step or a scanner's tone curve.
void exposure(cv::Mat& image, double stops, double gamma = 1.0);

} // namespace camera_effects

} // namespace kavren::benchdata
