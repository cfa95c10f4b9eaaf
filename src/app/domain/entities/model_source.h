#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace kavren {

// Said wherever the loaded model is shown when it is a generated stand-in.
inline constexpr auto testModelNote = "test model — search results are not meaningful";

// Where the image model came from, as found at start-up: shown on the storage screen so a studio sees
// at once why nothing gets indexed when no model loaded.
struct ModelSource {
    std::optional<QString> loadedPath; // absent when no model loaded
    QStringList searchedPaths;         // every place looked at, in order, as absolute paths
    std::optional<QString> fingerprint = std::nullopt; // SHA-256 of the loaded model, in hex
    bool testModel = false; // the loaded model marks itself as a generated stand-in
    // A model file left out because loading it ended the program at an earlier start.
    std::optional<QString> endedProgramPath = std::nullopt;

    bool operator==(const ModelSource&) const = default;
};

} // namespace kavren
