#pragma once

#include <QString>

namespace kavren {

struct ModelSource;

// The places the model was looked for, one a line: what the place is, then its folder.
QString modelPlacesText(const ModelSource& source);

} // namespace kavren
