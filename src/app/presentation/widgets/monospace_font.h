#pragma once

#include <QFont>

namespace kavren {

// The fixed-pitch font in which paths and technical notes are set.
QFont monospaceFont();

} // namespace kavren
