/*
 * Changes an image in place through gains, blending towards white, blur or added noise, all on
 * float values. None of the functions moves image content, so corner positions worked out
 * beforehand stay valid. They share no state, but their order shows in the result: noise added
 * before a blur or a tone curve would be altered by it.
 */
#include "camera_effects.h"

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <vector>

namespace kavren::benchdata::camera_effects {

void unevenLight(cv::Mat& image, double strength, RandomDraws& random)
{
    const double angle = random.uniform(0, 2 * CV_PI);
    const double dx = std::cos(angle) / image.cols;
    const double dy = std::sin(angle) / image.rows;
    const double rim = random.uniform(0.0, strength);
    cv::Mat light(image.size(), CV_32FC1);
    for (int y = 0; y < image.rows; ++y) {
        auto* row = light.ptr<float>(y);
        for (int x = 0; x < image.cols; ++x) {
            const double along = (x - image.cols / 2.0) * dx + (y - image.rows / 2.0) * dy; // -0.7 .. 0.7
            // u and v run from -1 to 1 across the image, so the rim factor is 1 in the centre, 1 -
            // rim / 2 in the middle of an edge and 1 - rim in a corner.
            const double u = 2.0 * x / image.cols - 1.0;
            const double v = 2.0 * y / image.rows - 1.0;
            row[x] = static_cast<float>((1.0 + strength * along) * (1.0 - rim * 0.5 * (u * u + v * v)));
        }
    }
    cv::Mat light3;
    cv::merge(std::vector<cv::Mat>{light, light, light}, light3);
    cv::multiply(image, light3, image);
}

void glare(cv::Mat& image, cv::Point2f centre, double radius, double strength)
{
    // The box ends where the bell has faded: 3 / 1.6 = 1.875 gives exp(-3.5), about 3 % of
    // strength. A centre far outside the image leaves an empty range and changes nothing.
    const int left = std::max(0, static_cast<int>(centre.x - 3 * radius));
    const int right = std::min(image.cols, static_cast<int>(centre.x + 3 * radius));
    const int top = std::max(0, static_cast<int>(centre.y - 2 * radius));
    const int bottom = std::min(image.rows, static_cast<int>(centre.y + 2 * radius));
    for (int y = top; y < bottom; ++y) {
        auto* row = image.ptr<cv::Vec3f>(y);
        for (int x = left; x < right; ++x) {
            // Wider than tall: a lamp's reflection stretched along the paper.
            const double ex = (x - centre.x) / (1.6 * radius);
            const double ey = (y - centre.y) / radius;
            const float weight = static_cast<float>(strength * std::exp(-(ex * ex + ey * ey)));
            row[x] = row[x] * (1.0f - weight) + cv::Vec3f(255, 255, 255) * weight;
        }
    }
}

void colourCast(cv::Mat& image, double red, double blue)
{
    // Channels are in RGB order; green stays fixed as the reference.
    cv::multiply(image, cv::Scalar(red, 1.0, blue), image);
}

void defocus(cv::Mat& image, double sigma)
{
    // With an empty kernel size OpenCV derives it from sigma, which must then be above zero.
    if (sigma > 0.05)
        cv::GaussianBlur(image, image, cv::Size(), sigma);
}

void sensorNoise(cv::Mat& image, double sigma, RandomDraws& random)
{
    cv::Mat noise(image.size(), image.type());
    // A single draw seeds the noise, so the image size does not affect the draws that follow.
    cv::RNG rng(random.fork());
    rng.fill(noise, cv::RNG::NORMAL, cv::Scalar::all(0), cv::Scalar::all(sigma));
    image += noise;
}

void exposure(cv::Mat& image, double stops, double gamma)
{
    const double gain = std::pow(2.0, stops);
    // Negative values are raised to 0 first, as a fractional power has no useful meaning for them.
    cv::Mat scaled = cv::max(image, 0.0) / 255.0;
    cv::pow(scaled, 2.2, scaled); // to linear light, where an exposure is a plain gain
    scaled *= gain;
    // At 0.6 stops the gain of 1.52 becomes a factor of about 1.21 after encoding, so 128 turns
    // into roughly 155. A gamma above 1 lifts the midtones and, at 0 stops, leaves 255 where it
    // is.
    cv::pow(scaled, 1.0 / (2.2 * gamma), scaled);
    image = scaled * 255.0;
}

} // namespace kavren::benchdata::camera_effects
