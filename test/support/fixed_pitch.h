#pragma once

#include <QFont>
#include <QFontMetrics>

namespace kavren::test {

// Whether text in this font is set with one advance for every character. (QFontInfo::fixedPitch is
// false for some monospace faces, e.g. Noto Sans Mono, whose files do not carry the flag.)
inline bool isFixedPitch(const QFont& font)
{
    const QFontMetrics metrics(font);
    return metrics.horizontalAdvance(QStringLiteral("iiii")) == metrics.horizontalAdvance(QStringLiteral("WWWW"));
}

} // namespace kavren::test
