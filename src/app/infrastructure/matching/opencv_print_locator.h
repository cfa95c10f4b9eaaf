#pragma once

#include "domain/services/i_print_locator.h"

namespace kavren {

// Finds the print's outline with OpenCV (see PrintQuadFinder) and straightens it with a
// perspective warp; the still's sharpness is judged on the same grey copy.
class OpenCvPrintLocator : public IPrintLocator {
public:
    QCoro::Task<PrintProposal> locate(QImage still, CropRect firstGuess) override;
    QCoro::Task<QImage> straighten(QImage still, CropQuad quad, int rotation, int longestSide) override;
};

} // namespace kavren
