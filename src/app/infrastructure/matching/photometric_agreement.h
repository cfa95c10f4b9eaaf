#pragma once

#include "domain/entities/match_evidence.h"

#include <opencv2/core.hpp>

namespace kavren {

// A candidate brought into the query's frame: warped through the homography, softened as the query
// is (a print is softer than its file) and scaled to the query's tones over the part it covers.
struct AlignedFrame {
    cv::Mat pixels;  // CV_32F, the query's size
    cv::Mat covered; // CV_8U, non-zero where the candidate covers the query
    double coverage = 0.0;
    // Per block of the query's grid, read once here rather than for every pair of frames: this
    // frame's tone mean and variance, the query's variance, and how closely this frame's
    // structure matches the query's.
    cv::Mat blockMean;
    cv::Mat blockVariance;
    cv::Mat queryVariance;
    cv::Mat queryStructure;

    // A grey image as the comparisons read it: CV_32F, softened.
    static cv::Mat softened(const cv::Mat& grey);
    // queryToCandidate: the homography from query pixels to candidate pixels.
    static AlignedFrame of(const cv::Mat& softQuery, const cv::Mat& candidateGrey, const cv::Mat& queryToCandidate);
};

// How well a candidate explains the whole query once aligned, and which of two near-identical
// frames explains it where they differ. Frames of a burst fit the same mapping with as many
// features; only the exact one agrees pixel by pixel (the others are shifted, zoomed, exposed
// differently or have something moved).
class PhotometricAgreement {
public:
    // The correlation of their pixels where the candidate covers the query, -1 to 1.
    static double correlation(const cv::Mat& softQuery, const AlignedFrame& candidate);
    // Block by block, over the blocks where a and b differ: how much better a's structure matches
    // the query's than b's. Blocks where they agree, or that either does not cover, say nothing.
    static FrameDistinction distinction(const cv::Mat& softQuery, const AlignedFrame& a, const AlignedFrame& b);
};

} // namespace kavren
