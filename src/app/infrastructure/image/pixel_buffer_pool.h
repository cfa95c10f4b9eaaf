#pragma once

#include <QImage>
#include <QSize>

namespace kavren {

// Pixel memory for large decoded pictures, used again from one picture to the next. The photos
// of a camera share a size, and memory the process already holds costs nothing to write, while
// fresh memory costs a page fault every 4 KB: more than the decode itself on a virtual machine.
// Safe from any thread: a picture's memory goes back to the pool when the last copy of its
// QImage is gone, on whatever thread that happens.
class PixelBufferPool {
public:
    // Smaller pictures get ordinary memory: they fault in quickly enough.
    static constexpr qsizetype minimumPooledBytes = qsizetype(4) << 20;
    // At most this many unused buffers are kept; the one unused longest goes first.
    static constexpr int keptBuffers = 4;

    // An image of that size and format with undefined content, over pooled memory when it is
    // large. A buffer serves a picture that needs between half its size and all of it. Null
    // when the memory cannot be had.
    static QImage image(QSize size, QImage::Format format);

    // Frees the buffers no picture uses and returns the process's free memory to the system;
    // called when a burst of image work ends.
    static void releaseUnused();
};

} // namespace kavren
