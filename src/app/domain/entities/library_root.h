#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace kavren {

// A folder the user added; mirrors a row of library_roots.
struct LibraryRoot {
    std::optional<qint64> id;
    QString path;
    bool enabled = true;
    QDateTime createdAt;
    QDateTime updatedAt;

    static LibraryRoot fromMap(const QVariantMap& row);
    LibraryRoot copyWith(bool enabled, const QDateTime& updatedAt) const;
};

} // namespace kavren
