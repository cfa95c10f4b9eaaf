#pragma once

#include "domain/entities/crop_quad.h"

#include <opencv2/core.hpp>

#include <vector>

namespace kavren {

// Where a candidate's frame, carried into the query through the features' mapping, runs along an
// edge of the query. A print shows the whole frame of the photo it was made from, so the printed
// frame's outline lies on the print's own edge; a sibling of its burst framed a little wider or
// closer lies beside it, across the picture or the border.
class FrameOutline {
public:
    // surround: the query with what lay around its cut, grey; cutOrigin: where the cut begins in it.
    FrameOutline() = default;
    FrameOutline(const cv::Mat& surround, cv::Point2f cutOrigin);

    // 0 to 1: along the candidate's outline, how strong the query's edge is against the strongest
    // one close by. 0 when too little of the outline lies in the surround to tell.
    double support(const cv::Mat& cutToCandidate, cv::Size candidateSize) const;
    // The candidate's frame carried into the surround, in fractions of the surround's sides.
    CropQuad frameIn(const cv::Mat& cutToCandidate, cv::Size candidateSize) const;

private:
    // The candidate's frame corners in the surround's pixels.
    std::vector<cv::Point2f> outlineOf(const cv::Mat& cutToCandidate, cv::Size candidateSize) const;

    cv::Mat gradientX_;
    cv::Mat gradientY_;
    cv::Point2f cutOrigin_;
};

} // namespace kavren
