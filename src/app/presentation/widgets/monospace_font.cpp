#include "presentation/widgets/monospace_font.h"

namespace kavren {

QFont monospaceFont()
{
    // The generic family with the monospace hint: the font matcher picks the system's fixed-pitch face.
    QFont font(QStringLiteral("monospace"));
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    return font;
}

} // namespace kavren
