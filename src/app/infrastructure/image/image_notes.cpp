#include "infrastructure/image/image_notes.h"

namespace kavren {

void copyTurnNotes(const QImage& from, QImage& to)
{
    for (const QString& key : from.textKeys())
        to.setText(key, from.text(key));
    to.setDotsPerMeterX(from.dotsPerMeterX());
    to.setDotsPerMeterY(from.dotsPerMeterY());
}

} // namespace kavren
