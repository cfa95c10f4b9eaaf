#pragma once

#include <QColor>

namespace kavren {

// Colours drawn over photographs and the camera picture. They are the same in both themes: they sit
// on the picture, not on the page.
struct OverlayColors {
    static QColor backdrop() { return QColor(0x0A, 0x0A, 0x0A); } // near-black behind the camera picture
    static QColor shade() { return QColor(0, 0, 0, 140); }         // outside the crop rectangle
    static QColor frame() { return QColor(Qt::white); }            // crop frame, handle, text on pills
    static QColor frameShadow() { return QColor(0, 0, 0, 50); }
    static QColor halo() { return QColor(0, 0, 0, 150); }           // under white lines, so they show on white prints
    static QColor grid() { return QColor(255, 255, 255, 90); }     // rule-of-thirds lines
    static QColor guide() { return QColor(255, 255, 255, 110); }   // the camera's framing guide
    static QColor faintOutline() { return QColor(255, 255, 255, 70); }
    static QColor pill() { return QColor(0, 0, 0, 175); }          // camera controls, score badges
};

} // namespace kavren
