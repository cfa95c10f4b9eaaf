/*
 * Turns the JSON object of one search into a SearchOutcome and picks the answer that counts as
 * shown first. An error ends the parsing, leaving just the image and the error text. Otherwise the
 * paths are read, then the corners, with the crop rectangle as the fallback. Missing values become
 * empty strings or zeros, or leave an optional unset, rather than failing.
 */
#include "search_outcome.h"

#include <QJsonArray>

namespace kavren::bench {

namespace {

std::optional<QPointF> pointFrom(const QJsonValue& value)
{
    if (value.isArray() && value.toArray().size() == 2)
        return QPointF(value.toArray()[0].toDouble(), value.toArray()[1].toDouble());
    if (value.isObject() && value.toObject().contains("x") && value.toObject().contains("y"))
        return QPointF(value.toObject()["x"].toDouble(), value.toObject()["y"].toDouble());
    return std::nullopt;
}

// Four corners as an array of [x, y] pairs or {x, y} objects, or as an object keyed by corner name.
std::optional<std::array<QPointF, 4>> cornersFrom(const QJsonValue& value)
{
    // A value that is not an array gives an empty one here, so a missing field fails the size
    // check below.
    QJsonArray points = value.toArray();
    if (value.isObject()) {
        const QJsonObject named = value.toObject();
        points = QJsonArray{named["topLeft"], named["topRight"], named["bottomRight"], named["bottomLeft"]};
    }
    if (points.size() != 4)
        return std::nullopt;
    std::array<QPointF, 4> corners;
    for (int i = 0; i < 4; ++i) {
        const std::optional<QPointF> point = pointFrom(points[i]);
        // One unreadable point discards the whole outline, which lets fromJson() fall back to the
        // crop.
        if (!point)
            return std::nullopt;
        corners[static_cast<std::size_t>(i)] = *point;
    }
    return corners;
}

} // namespace

std::optional<QString> SearchOutcome::first() const
{
    if (match)
        return match;
    if (!sameSession.isEmpty())
        return sameSession.front();
    if (!candidates.isEmpty())
        return candidates.front();
    return std::nullopt;
}

SearchOutcome SearchOutcome::fromJson(const QJsonObject& object)
{
    SearchOutcome outcome;
    outcome.image = object["image"].toString();
    // The key's presence decides, not its value: a null error also counts as a failure, with an
    // empty text.
    if (object.contains("error")) {
        outcome.error = object["error"].toString();
        return outcome;
    }
    if (object["match"].isObject())
        outcome.match = object["match"].toObject()["path"].toString();
    for (const QJsonValue& candidate : object["candidates"].toArray())
        outcome.candidates << candidate.toObject()["path"].toString();
    for (const QJsonValue& frame : object["sameSession"].toArray())
        outcome.sameSession << frame.toObject()["path"].toString();
    outcome.corners = cornersFrom(object["corners"]);
    if (!outcome.corners && object["crop"].isObject()) {
        const QJsonObject crop = object["crop"].toObject();
        const double left = crop["left"].toDouble(), top = crop["top"].toDouble();
        const double right = crop["right"].toDouble(), bottom = crop["bottom"].toDouble();
        outcome.corners = std::array<QPointF, 4>{QPointF(left, top), QPointF(right, top), QPointF(right, bottom),
                                                 QPointF(left, bottom)};
        outcome.cornersFromCrop = true;
    }
    // The type check keeps "not reported" apart from a reported false.
    if (object["verified"].isBool())
        outcome.verified = object["verified"].toBool();
    outcome.searchMs = object["searchMs"].toDouble();
    return outcome;
}

} // namespace kavren::bench
