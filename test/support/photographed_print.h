#pragma once

#include <QByteArray>
#include <QImage>

namespace kavren::test {

// The photo as a customer's print photographed in front of the camera: a border around it, a
// slightly different scale, sensor noise and another round of JPEG compression. The photo should be 4:3.
QByteArray photographedPrint(const QImage& photo, quint32 seed);

} // namespace kavren::test
