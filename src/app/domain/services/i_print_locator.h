#pragma once

#include "domain/entities/crop_quad.h"
#include "domain/entities/crop_rect.h"
#include "domain/entities/print_proposal.h"

#include <QCoro/QCoroTask>
#include <QImage>

namespace kavren {

// Finds a photographed print in a still and cuts it out flat. Both steps run on worker threads.
class IPrintLocator {
public:
    virtual ~IPrintLocator() = default;

    // The print's four corners in the upright still, or firstGuess (with no confidence) when no
    // convincing quadrilateral is there; also judges the still's sharpness.
    virtual QCoro::Task<PrintProposal> locate(QImage still, CropRect firstGuess) = 0;

    // The quad (in the still turned clockwise by rotation degrees) warped to a rectangle of its
    // own aspect ratio, turned as the quad was; its longer side at most longestSide pixels when
    // that is above 0.
    virtual QCoro::Task<QImage> straighten(QImage still, CropQuad quad, int rotation, int longestSide) = 0;
};

} // namespace kavren
