#pragma once

#include "domain/entities/crop_state.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace kavren {

class IImageCropperService;
class IPrintLocator;

// The crop first proposed for a new still: the print's rectangle by detection (the default inset
// when that fails), then, with a print locator, the print's corners and whether the still is
// blurred. Nobody has judged the proposal yet, so its confidence is the locator's or 0.
class CropProposer {
public:
    struct Proposal {
        CropState crop;
        bool blurry = false;
    };

    CropProposer(IImageCropperService& cropper, IPrintLocator* locator);

    // withCorners: whether the print's corners are looked for (the locator is there and wanted).
    QCoro::Task<Proposal> propose(QString stillPath, bool withCorners);

private:
    IImageCropperService& cropper_;
    IPrintLocator* locator_;
};

} // namespace kavren
