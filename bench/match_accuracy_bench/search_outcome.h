#pragma once

#include <QJsonObject>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace kavren::bench {

// One image's answer from `kavren-cli search --json`, as far as the benchmark reads it. Fields the
// tool does not print yet (corners, verified) stay empty.
struct SearchOutcome {
    QString image;
    std::optional<QString> error;
    std::optional<QString> match; // the path reported as the match
    QStringList candidates;       // best first
    QStringList sameSession;      // shown beside the match, or in its place when there is none
    // Where the search cut the print: the four corners it used, clockwise from the top left, in
    // fractions of the image, or the crop rectangle's corners when no corners were printed.
    std::optional<std::array<QPointF, 4>> corners;
    bool cornersFromCrop = false;
    std::optional<bool> verified;
    double searchMs = 0;

    // The file the user is shown first: the match, or else the first of the frames shown in its
    // place, or else the best candidate.
    std::optional<QString> first() const;

    static SearchOutcome fromJson(const QJsonObject& object);
};

} // namespace kavren::bench
