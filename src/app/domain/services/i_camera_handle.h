#pragma once

#include <QObject>
#include <QSize>

namespace kavren {

// An open camera as the screens see it: enough to show its live picture.
class ICameraHandle {
public:
    virtual ~ICameraHandle() = default;

    virtual bool isInitialized() const = 0;
    // Width and height of the live picture; empty while unknown.
    virtual QSize previewSize() const = 0;
    // Sends the live picture to a video widget, graphics item or video sink (none stops it).
    virtual void setPreviewOutput(QObject* output) = 0;
};

} // namespace kavren
