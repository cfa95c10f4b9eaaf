#include "presentation/screens/settings/batch_size_choices.h"

namespace kavren::BatchSizeChoices {

const std::vector<Choice>& standard()
{
    static const std::vector<Choice> choices = {
        {25, QStringLiteral("25 photos (Low CPU)")},
        {50, QStringLiteral("50 photos (Recommended)")},
        {100, QStringLiteral("100 photos (Fast)")},
        {200, QStringLiteral("200 photos (Maximum)")},
    };
    return choices;
}

QString customLabel(int size)
{
    return QStringLiteral("%1 photos (Custom)").arg(size);
}

} // namespace kavren::BatchSizeChoices
