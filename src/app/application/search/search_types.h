#pragma once

#include "domain/entities/crop_quad.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>
#include <vector>

namespace kavren {

// Where the query image comes from.
enum class SearchMode { camera, file };
// The stage the search screen shows; screens compare positions.
enum class SearchStep { capture = 0, crop = 1, searching = 2, results = 3 };

QString toString(SearchMode mode);
QString toString(SearchStep step);

// A crop shape the user can pick; ratio is width ÷ height in crop-rectangle units, none is free.
struct AspectRatioPreset {
    QString label;
    std::optional<double> ratio;

    bool operator==(const AspectRatioPreset&) const = default;
};

// The presets in the order the crop step shows them.
const std::array<AspectRatioPreset, 6>& aspectRatioPresets();
const AspectRatioPreset& freePreset();

// One match of a search, built from a vector-index hit and its photo.
struct SearchResult {
    QString fileName;
    QString filePath;
    std::optional<QString> thumbnailPath;
    double confidence = 0.0;
    QString extension;
    std::optional<int> width;
    std::optional<int> height;
    std::optional<qint64> fileSize;
    // Whether geometric verification found this to be the very photo the print was made from, and
    // how many local features agreed on it.
    bool verified = false;
    int matchingPoints = 0;
};

// A photo near the query that still exists, as the results view would show it, with its id.
struct SearchCandidate {
    qint64 photoId = 0;
    SearchResult result;
};

// What one search found: the match (none or one), the nearest photos asked for, the other frames
// of its session, and the query it came from.
struct SearchOutcome {
    std::vector<SearchResult> results;
    std::vector<SearchCandidate> candidates;
    std::vector<SearchResult> sameSession;
    bool sessionUndecided = false;
    CropQuad searchedQuad;
    QString queryImagePath;
};

} // namespace kavren
