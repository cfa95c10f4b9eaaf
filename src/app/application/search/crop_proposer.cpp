#include "application/search/crop_proposer.h"

#include "core/errors/error.h"
#include "core/logging/app_logger.h"
#include "domain/services/i_image_cropper_service.h"
#include "domain/services/i_print_locator.h"

namespace kavren {

CropProposer::CropProposer(IImageCropperService& cropper, IPrintLocator* locator)
    : cropper_(cropper), locator_(locator)
{
}

QCoro::Task<CropProposer::Proposal> CropProposer::propose(QString stillPath, bool withCorners)
{
    // The services live for the whole process; this proposer may not (it is a controller's part).
    IImageCropperService& cropper = cropper_;
    IPrintLocator* locator = withCorners ? locator_ : nullptr;
    CropRect detected = defaultCropInset;
    try {
        detected = co_await cropper.detectPhotoBoundary(stillPath);
    } catch (...) { // the default inset stays
    }
    Proposal proposal{CropState(detected, 0.0)};
    if (!locator)
        co_return proposal;
    try {
        const QImage still = co_await cropper.uprightStill(stillPath);
        const PrintProposal print = co_await locator->locate(still, detected);
        proposal = Proposal{CropState(print.quad, print.confidence), print.blurry};
    } catch (...) {
        // The rectangle stays; the search reports an unreadable still when it is started.
        AppLogger::warning(QStringLiteral("Print corners not found: ") + errorText(std::current_exception()),
                           QStringLiteral("Search"));
    }
    co_return proposal;
}

} // namespace kavren
