#pragma once

#include <QByteArray>
#include <QString>

namespace kavren {

// One camera as the capture facility lists it.
struct CameraDescription {
    QString name;
    QByteArray id; // the facility's own key for opening it again
};

} // namespace kavren
