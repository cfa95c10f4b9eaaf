#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

namespace kavren {

class SqlRunner;

// Finds the photos row whose file_path equals a path under SQLite's NOCASE rule (ASCII letters match
// in either case, every other byte exactly). The file_path indexes are binary, so the plain
// "file_path = ? COLLATE NOCASE" would scan the whole table for every discovered file; this walks
// the binary index from case variant to case variant instead, a few seeks per look-up.
class CaseInsensitivePathLookup {
public:
    // An exact match is preferred when several stored paths differ only in letter case.
    static std::optional<QVariantMap> findPhotoRow(SqlRunner& sql, const QString& path);
    // Whether some stored file_path begins with prefix under the same rule, e.g. lies in a folder.
    static bool anyPathUnder(SqlRunner& sql, const QString& prefix);
};

} // namespace kavren
