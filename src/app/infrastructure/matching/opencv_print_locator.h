#pragma once

#include "domain/entities/matching_parameters.h"
#include "domain/services/i_print_locator.h"

namespace kavren {

// Finds the print's outline with OpenCV (see PrintQuadFinder) and straightens it with a
// perspective warp; the still's sharpness is judged on the same grey copy.
class OpenCvPrintLocator : public IPrintLocator {
public:
    explicit OpenCvPrintLocator(MatchingParameters parameters = {});

    QCoro::Task<PrintProposal> locate(QImage still, CropRect firstGuess) override;
    QCoro::Task<QImage> straighten(QImage still, CropQuad quad, int rotation, int longestSide) override;

private:
    MatchingParameters parameters_;
};

} // namespace kavren
