#pragma once

#include "infrastructure/image/decoded_image.h"

#include <QByteArray>
#include <QImage>

namespace kavren {

// The picture verification compares an original by, kept so that a search need not decode the
// original: grey (the comparison reads no colour), upright, and shrunk by area averaging so that
// its longer side is at most longSide, the verifier's reading size. Safe on any thread.
class VerificationCopy {
public:
    static constexpr int longSide = 500;

    // From a decode already made (the indexer's full one): no second read of the file.
    static QImage of(const DecodedImage& decoded);
    // From a file's bytes: a JPEG's luminance alone at a DCT scale, other formats decoded whole.
    // Null when the data does not decode.
    static QImage ofFile(const QByteArray& bytes);
};

} // namespace kavren
