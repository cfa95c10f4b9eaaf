#include "domain/entities/indexing_progress.h"

#include <algorithm>

namespace kavren {

double IndexingProgress::percent() const
{
    if (total == 0)
        return 0.0;
    return std::clamp(static_cast<double>(indexed + failed) / total, 0.0, 1.0);
}

} // namespace kavren
