#include "infrastructure/matching/opencv_print_locator.h"

#include "core/utils/worker.h"
#include "infrastructure/matching/cv_image.h"
#include "infrastructure/matching/print_quad_finder.h"
#include "infrastructure/matching/print_straightener.h"
#include "infrastructure/matching/still_sharpness.h"

namespace kavren {

namespace {

PrintProposal proposalFor(const QImage& still, const CropRect& firstGuess, int side)
{
    const cv::Mat grey = CvImage::grey(still, side);
    PrintProposal proposal{CropQuad::of(firstGuess), 0.0, StillSharpness::isBlurry(grey)};
    if (const auto found = PrintQuadFinder::find(CvImage::colour(still, side))) {
        proposal.quad = found->quad;
        proposal.confidence = found->confidence;
    }
    return proposal;
}

} // namespace

OpenCvPrintLocator::OpenCvPrintLocator(MatchingParameters parameters) : parameters_(parameters) {}

QCoro::Task<PrintProposal> OpenCvPrintLocator::locate(QImage still, CropRect firstGuess)
{
    if (still.isNull())
        co_return PrintProposal{CropQuad::of(firstGuess), 0.0, false};
    auto work = runOnWorker([still, firstGuess, side = parameters_.locatingSide] {
        return proposalFor(still, firstGuess, side);
    });
    co_return co_await std::move(work);
}

QCoro::Task<QImage> OpenCvPrintLocator::straighten(QImage still, CropQuad quad, int rotation, int longestSide)
{
    auto work = runOnWorker([still, quad, rotation, longestSide] {
        return PrintStraightener::straighten(still, quad, rotation, longestSide);
    });
    co_return co_await std::move(work);
}

} // namespace kavren
