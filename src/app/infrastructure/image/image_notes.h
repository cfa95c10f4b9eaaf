#pragma once

#include <QImage>

namespace kavren {

// Copies what Qt's own turns of a picture carry over besides the pixels: its texts (a JPEG's
// comments) and its print density, both written again when the picture is encoded. The colour
// space is left to the caller: Qt's turns keep it in some cases and drop it in others.
void copyTurnNotes(const QImage& from, QImage& to);

} // namespace kavren
