#pragma once

#include <QImage>
#include <QPointF>

#include <array>

namespace kavren::test {

// A photograph with much fine structure (shapes, strokes, speckles), different for every seed,
// so that local features have something to hold on to.
QImage detailedPhoto(int width, int height, quint32 seed);

// The same scene as frame `offset` of a burst: shifted by dx, dy pixels, zoomed by zoom, its
// exposure scaled by gain; with movedRegion, one patch of the scene has moved.
QImage burstFrame(const QImage& scene, QSize size, QPointF shift, double zoom, double gain, bool movedRegion);

// How a print lies in front of the camera: turned by degrees, its top edge shrunk by tilt (0.2 is
// about 20 degrees of perspective), its picture's width a share of the frame's width.
struct PrintPose {
    double degrees = 0.0;
    double tilt = 0.0;
    double share = 0.6;
};

// A print of the photo with a white border, lying on a textured, unevenly lit table, as a webcam
// sees it; and where the picture's four corners are, in fractions of the frame (clockwise from
// the top left).
struct TablePrint {
    QImage frame;
    std::array<QPointF, 4> corners;
};
TablePrint printOnTable(const QImage& photo, QSize frameSize, PrintPose pose, quint32 seed);

// The image blurred as a defocused lens would, sigma in pixels.
QImage gaussianBlurred(const QImage& image, double sigma);

// The image with sensor noise of about the given amplitude in grey levels.
QImage withNoise(QImage image, int amplitude, quint32 seed);

} // namespace kavren::test
