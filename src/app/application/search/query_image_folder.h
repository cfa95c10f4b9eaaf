#pragma once

#include <QString>

namespace kavren {

// Where searches write the cuts of the customer's print they search with: the data folder's
// queries/, or one in the temporary folder when there is no application-support folder.
class QueryImageFolder {
public:
    static QString path();
    // A new query image's path, named after the current time; the folder is made when missing.
    static QString newQueryPath();
};

} // namespace kavren
