#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace kavren {

// Where the image model came from, as found at start-up: shown on the storage screen so a studio sees
// at once why nothing gets indexed when no model loaded.
struct ModelSource {
    std::optional<QString> loadedPath; // absent when no model loaded
    QStringList searchedPaths;         // every place looked at, in order, as absolute paths

    bool operator==(const ModelSource&) const = default;
};

} // namespace kavren
