#pragma once

#include <QString>

namespace kavren::benchdata {

// How large a benchmark to write, and from what.
struct BenchDataOptions {
    QString output;
    QString photos; // a folder of photographs to use; empty for synthetic ones
    quint64 seed = 1;
    int bursts = 20;
    int burstLength = 5;
    int singles = 20;
    int queriesPerKind = 120;
    int longSide = 2400;      // the originals' long side in pixels
    bool fourThirds = false;  // every original 4:3 (with a long side of 4000, 12 megapixels)
    int frameLongSide = 1600; // the webcam still of a print on a table, 4:3
    int scanLongSide = 1800;  // the print's long side in a scan (6 inches at 300 dpi)
};

} // namespace kavren::benchdata
