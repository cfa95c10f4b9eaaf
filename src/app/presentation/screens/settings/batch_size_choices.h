#pragma once

#include <QString>

#include <vector>

namespace kavren {

// The processing batch sizes offered on the settings screen, with their labels.
namespace BatchSizeChoices {

struct Choice {
    int size;
    QString label;
};

// 25, 50, 100 and 200 photos, in this order.
const std::vector<Choice>& standard();
// The entry shown for a stored size that is none of the standard ones: "N photos (Custom)".
QString customLabel(int size);

} // namespace BatchSizeChoices
} // namespace kavren
