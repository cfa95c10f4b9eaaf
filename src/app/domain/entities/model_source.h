#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kavren {

// Said wherever the loaded model is shown when it is a generated stand-in.
inline constexpr auto testModelNote = "test model — search results are not meaningful";

// One place the image model file is looked for.
struct ModelPlace {
    QString name; // what the place is, in a studio's words: "Your models folder"
    QString path; // the model file there, as an absolute path

    bool operator==(const ModelPlace&) const = default;
};

// Where the image model came from, as found at start-up: shown on the storage screen so a studio sees
// at once why nothing gets indexed when no model loaded.
struct ModelSource {
    std::optional<QString> loadedPath;  // absent when no model loaded
    std::vector<ModelPlace> searchedPlaces; // every place looked at, in order, each once
    std::optional<QString> fingerprint = std::nullopt; // SHA-256 of the loaded model, in hex
    bool testModel = false; // the loaded model marks itself as a generated stand-in
    // A model file left out because loading it ended the program at an earlier start.
    std::optional<QString> endedProgramPath = std::nullopt;

    QStringList searchedPaths() const
    {
        QStringList paths;
        for (const ModelPlace& place : searchedPlaces)
            paths << place.path;
        return paths;
    }

    bool operator==(const ModelSource&) const = default;
};

} // namespace kavren
