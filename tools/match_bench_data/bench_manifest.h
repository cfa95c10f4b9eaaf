#pragma once

#include <QPointF>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace kavren::benchdata {

// The kinds of query the generator writes.
inline const QString tableKind = QStringLiteral("table");
inline const QString scanKind = QStringLiteral("scan");
inline const QString reencodedKind = QStringLiteral("reencoded");
inline const QString strangerKind = QStringLiteral("stranger");

struct BenchOriginal {
    QString path;  // relative to the manifest's folder
    QString scene; // the burst or single shot it belongs to
    int width = 0;
    int height = 0;
};

struct BenchQuery {
    QString path; // relative to the manifest's folder
    QString kind;
    QString form;                   // how the query was made: table, scan or copy (strangers take all three)
    std::optional<QString> original; // none for strangers
    std::optional<QString> scene;    // none for strangers
    bool burstFrame = false;         // the original is one of a burst of near-identical frames
    int width = 0;
    int height = 0;
    // The photo's four corners in the query, in fractions of its width and height, clockwise from
    // the photo's top left; paperCorners are those of the print's paper, white border included.
    std::array<QPointF, 4> corners;
    std::array<QPointF, 4> paperCorners;
};

// What a generated benchmark folder holds, written as manifest.json beside archive/ and queries/.
struct BenchManifest {
    quint64 seed = 0;
    std::vector<BenchOriginal> originals;
    std::vector<BenchQuery> queries;

    void write(const QString& folder) const;
    // Throws std::runtime_error when the file is missing or malformed.
    static BenchManifest read(const QString& folder);
};

} // namespace kavren::benchdata
