#pragma once

#include <QString>

#include <set>

namespace kavren::test {

// What the stored library holds, read from the data folder's database and vector index file.
struct LibraryState {
    int indexed = 0;
    int failed = 0;
    int unfinished = 0; // rows in any other state
    std::set<qint64> deleted;
    std::set<qint64> indexedWithKey;
    std::set<qint64> vectorIds;
    bool indexLoads = false;
    QString indexError;

    // Every photo ended (INDEXED, FAILED or DELETED), the index file loads, and it holds exactly the
    // indexed photos' vectors.
    bool agrees() const { return unfinished == 0 && indexLoads && vectorIds == indexedWithKey; }
};

LibraryState readLibraryState();

} // namespace kavren::test
