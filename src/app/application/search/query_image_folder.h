#pragma once

#include <QString>

#include <optional>

namespace kavren {

// Where searches write the cuts of the customer's print they search with: the data folder's
// queries/, or one in the temporary folder when there is no application-support folder. A search's
// files share the name of its first cut (query_<time>.jpg, query_<time>_frame.jpg …), so they are
// kept or removed together.
class QueryImageFolder {
public:
    // How many searches' files are kept at the most.
    static constexpr int kKeptSearches = 50;

    static QString path();
    // A new query image's path, named after the current time; the folder is made when missing.
    static QString newQueryPath();
    // Removes the files of all but the newest `keep` searches, and never those of the search whose
    // query image a screen still shows. Other files in the folder are left alone.
    static void prune(int keep, const std::optional<QString>& shown);
};

} // namespace kavren
