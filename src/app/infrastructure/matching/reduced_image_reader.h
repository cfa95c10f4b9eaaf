#pragma once

#include <QString>

#include <opencv2/core.hpp>

namespace kavren {

// Reads an image file small and grey, for matching rather than for the embedding: a JPEG is
// decoded straight at 1/2, 1/4 or 1/8 of its size (libjpeg's DCT scaling, nearly free), the
// smallest of these that keeps the longer side at least side long; then shrunk to side.
class ReducedImageReader {
public:
    // Empty when the file cannot be read as an image.
    static cv::Mat grey(const QString& path, int side);
    // A library photo as verification reads it: its verification copy when one was made from the
    // file as it is now; otherwise the file read as the copy is made (a JPEG's luminance at a DCT
    // scale), and the copy made again from it. Shrunk to side, which is at most the copy's size.
    static cv::Mat original(const QString& path, int side);
};

} // namespace kavren
