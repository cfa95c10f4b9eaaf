#pragma once

#include <QSize>

class QVideoSink;

namespace kavren {

// An open camera as the screens see it: enough to show its live picture.
class ICameraHandle {
public:
    virtual ~ICameraHandle() = default;

    virtual bool isInitialized() const = 0;
    // Width and height of the live picture; empty while unknown.
    virtual QSize previewSize() const = 0;
    // Sends the live picture's frames into the sink; none stops sending them.
    virtual void setPreviewSink(QVideoSink* sink) = 0;
};

} // namespace kavren
