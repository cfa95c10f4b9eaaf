#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <vector>

namespace kavren {

// The result of comparing the photos marked INDEXED in the database with the vector index.
struct VectorIndexIntegrityReport {
    bool healthy = false;
    int sqliteCount = 0;
    int vecCount = 0;
    std::vector<qint64> missingVecs;  // INDEXED in the database, no vector
    std::vector<qint64> orphanVecs;   // a vector, but not INDEXED in the database
    std::vector<qint64> missingFiles; // always empty in this check
    QStringList issues;

    QString toString() const;
    bool operator==(const VectorIndexIntegrityReport&) const = default;
};

} // namespace kavren
