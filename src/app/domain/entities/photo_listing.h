#pragma once

#include <QString>

namespace kavren {

// The orders a list of photos comes in. The date is the file's modification time.
enum class PhotoOrder { newestFirst, oldestFirst, nameAscending };

// Which photos of one status a page lists, and in which order.
struct PhotoListing {
    PhotoOrder order = PhotoOrder::newestFirst;
    QString nameContains; // part of the file name, ASCII letters in any case; empty lists every photo

    bool operator==(const PhotoListing&) const = default;
};

} // namespace kavren
