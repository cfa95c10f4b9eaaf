#pragma once

#include "core/errors/error.h"

#include <QSize>

namespace kavren {

// Raised instead of decoding when an image's header declares more pixels than the decoder may
// allocate, so that a small file claiming an enormous picture takes no pixel memory at all.
class ImageTooLargeError : public Error {
public:
    ImageTooLargeError(QSize declared, int limitMb)
        : Error(QStringLiteral("image too large to decode: %1 x %2 pixels, over the %3 MB limit")
                    .arg(declared.width())
                    .arg(declared.height())
                    .arg(limitMb)),
          declared_(declared)
    {
    }

    QSize declaredSize() const noexcept { return declared_; }

private:
    QSize declared_;
};

} // namespace kavren
