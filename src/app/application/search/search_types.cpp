#include "application/search/search_types.h"

namespace kavren {

QString toString(SearchMode mode)
{
    return mode == SearchMode::camera ? QStringLiteral("SearchMode.camera") : QStringLiteral("SearchMode.file");
}

QString toString(SearchStep step)
{
    switch (step) {
    case SearchStep::capture: return QStringLiteral("SearchStep.capture");
    case SearchStep::crop: return QStringLiteral("SearchStep.crop");
    case SearchStep::searching: return QStringLiteral("SearchStep.searching");
    case SearchStep::results: return QStringLiteral("SearchStep.results");
    }
    return QStringLiteral("SearchStep.capture");
}

const std::array<AspectRatioPreset, 6>& aspectRatioPresets()
{
    static const std::array<AspectRatioPreset, 6> presets{{
        {QStringLiteral("Free"), std::nullopt},
        {QStringLiteral("4 : 6 (Print)"), 4.0 / 6.0},
        {QStringLiteral("5 : 7 (Print)"), 5.0 / 7.0},
        {QStringLiteral("8 : 10 (Studio)"), 0.8},
        {QStringLiteral("1 : 1 (Square)"), 1.0},
        {QStringLiteral("16 : 9 (Landscape)"), 16.0 / 9.0},
    }};
    return presets;
}

const AspectRatioPreset& freePreset() { return aspectRatioPresets().front(); }

} // namespace kavren
