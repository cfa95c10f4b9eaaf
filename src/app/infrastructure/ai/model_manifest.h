#pragma once

#include "domain/entities/model_manifest_entry.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace kavren {

// The list of downloadable models shipped with the program as a small JSON file: per model its name,
// version, licence, addresses, size, SHA-256 and the input/output contract it meets.
class ModelManifest {
public:
    // Where the installed package keeps the manifest, else the copy built into the program.
    static QString defaultPath();

    // Fails with ArgumentError naming what is wrong, so a broken manifest never starts a download.
    static ModelManifest parse(const QByteArray& json);
    static ModelManifest load(const QString& path);

    const std::vector<ModelManifestEntry>& entries() const { return entries_; }
    // The model the program downloads when asked for none in particular: the first entry.
    const ModelManifestEntry& defaultEntry() const { return entries_.front(); }

private:
    std::vector<ModelManifestEntry> entries_;
};

} // namespace kavren
