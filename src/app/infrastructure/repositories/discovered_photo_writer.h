#pragma once

#include "domain/entities/photo.h"

#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace kavren {

class AppDatabase;

// Writes discovered files into the photos table as the rediscovery rules say: a new path goes in
// QUEUED, an INDEXED photo whose file is unchanged is kept, any other is queued again. Raises the
// database's error; the store turns it into its failure.
class DiscoveredPhotoWriter {
public:
    // The stored photo at a path, in any letter case.
    using PathLookup = std::function<std::optional<Photo>(const QString& path)>;

    DiscoveredPhotoWriter(AppDatabase& database, PathLookup findByPath);

    // One file, looked up and written as one unit; gives the resulting record.
    Photo write(const Photo& photo);
    // The files in one transaction, until stop says so after at least one; counts them in merged,
    // which still says how many went in when one fails.
    void writeGroup(const std::vector<Photo>& photos, const std::function<bool()>& stop, std::size_t& merged);
    // The table's paths changed otherwise: the folder noted as new may hold stored paths now.
    void forgetNewFolder() { newFolder_.reset(); }

private:
    // The merges of writeGroup, inside its transaction.
    void mergeGroup(const std::vector<Photo>& photos, const std::function<bool()>& stop, std::size_t& merged);
    // Inserts, keeps or re-queues the row; gives the resulting record.
    Photo merge(const Photo& photo, const QString& path, const std::optional<Photo>& existing);

    AppDatabase& database_;
    PathLookup findByPath_;
    // The folder the last discovery merged into, when no stored path lay in it before, with the
    // paths merged there since (in lower case, which folds every case NOCASE folds). Only the
    // photo store writes paths: its other writes of a path forget it.
    struct NewFolder {
        QString path;
        QSet<QString> merged;
    };
    std::optional<NewFolder> newFolder_;
};

} // namespace kavren
