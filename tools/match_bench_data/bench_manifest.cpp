/*
 * Saves the benchmark's description as one JSON file in its folder and loads it again. Writing and
 * reading are mirror images that share key names and helpers, so a new field has to be added to
 * both. Reading is strict about the file, the root object and the corners, which throw when they
 * are wrong; other missing or mistyped fields fall back to empty, zero or false.
 */
#include "bench_manifest.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

namespace kavren::benchdata {

namespace {

const QString manifestName = QStringLiteral("manifest.json");

// Each corner becomes a pair of x and y. The order in the array carries meaning, as it tells which
// corner is which, and is kept both ways.
QJsonArray toJson(const std::array<QPointF, 4>& corners)
{
    QJsonArray array;
    for (const QPointF& corner : corners)
        array.append(QJsonArray{corner.x(), corner.y()});
    return array;
}

std::array<QPointF, 4> cornersFrom(const QJsonValue& value)
{
    // A missing key or a value of another type turns into an empty array here, so it ends in the
    // same error as a wrong number of corners.
    const QJsonArray array = value.toArray();
    if (array.size() != 4)
        throw std::runtime_error("manifest: a query needs four corners");
    std::array<QPointF, 4> corners;
    for (int i = 0; i < 4; ++i) {
        const QJsonArray point = array[i].toArray();
        if (point.size() != 2)
            throw std::runtime_error("manifest: a corner is two numbers");
        corners[i] = QPointF(point[0].toDouble(), point[1].toDouble());
    }
    return corners;
}

// An absent text is written as an explicit null, so the key is there for every query. The overload
// below turns null, a missing key or any other non-string back into no value.
QJsonValue optionalText(const std::optional<QString>& text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

std::optional<QString> optionalText(const QJsonValue& value)
{
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

} // namespace

void BenchManifest::write(const QString& folder) const
{
    QJsonArray originalArray;
    for (const BenchOriginal& original : originals)
        originalArray.append(QJsonObject{{"path", original.path},
                                         {"scene", original.scene},
                                         {"width", original.width},
                                         {"height", original.height}});
    QJsonArray queryArray;
    for (const BenchQuery& query : queries)
        queryArray.append(QJsonObject{{"path", query.path},
                                      {"kind", query.kind},
                                      {"form", query.form},
                                      {"original", optionalText(query.original)},
                                      {"scene", optionalText(query.scene)},
                                      {"burstFrame", query.burstFrame},
                                      {"width", query.width},
                                      {"height", query.height},
                                      {"corners", toJson(query.corners)},
                                      {"paperCorners", toJson(query.paperCorners)}});
    // The seed is stored as text because JSON numbers are read as doubles, which are exact only up
    // to 2^53. As a number, 9007199254740993 would come back as 9007199254740992, and the seed
    // would no longer reproduce the benchmark.
    const QJsonObject root{{"seed", QString::number(seed)}, {"originals", originalArray}, {"queries", queryArray}};
    QFile file(QDir(folder).filePath(manifestName));
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(root).toJson()) < 0)
        throw std::runtime_error("cannot write " + file.fileName().toStdString());
}

BenchManifest BenchManifest::read(const QString& folder)
{
    QFile file(QDir(folder).filePath(manifestName));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + file.fileName().toStdString());
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // Broken JSON gives a null document, which is no object either, so this one check covers both
    // a syntax error and a wrong root.
    if (!document.isObject())
        throw std::runtime_error("manifest: " + error.errorString().toStdString());
    const QJsonObject root = document.object();
    BenchManifest manifest;
    // Text that is missing or not a number gives seed 0 without an error.
    manifest.seed = root["seed"].toString().toULongLong();
    for (const QJsonValue& value : root["originals"].toArray()) {
        const QJsonObject object = value.toObject();
        // Filled by position, so the values must follow the order of BenchOriginal's members:
        // path, scene, width, height.
        manifest.originals.push_back({object["path"].toString(), object["scene"].toString(),
                                      object["width"].toInt(), object["height"].toInt()});
    }
    for (const QJsonValue& value : root["queries"].toArray()) {
        const QJsonObject object = value.toObject();
        BenchQuery query;
        query.path = object["path"].toString();
        query.kind = object["kind"].toString();
        query.form = object["form"].toString();
        query.original = optionalText(object["original"]);
        query.scene = optionalText(object["scene"]);
        query.burstFrame = object["burstFrame"].toBool();
        query.width = object["width"].toInt();
        query.height = object["height"].toInt();
        // Throws on malformed corners, so one bad query makes the whole read fail and no partial
        // manifest is returned.
        query.corners = cornersFrom(object["corners"]);
        query.paperCorners = cornersFrom(object["paperCorners"]);
        manifest.queries.push_back(query);
    }
    return manifest;
}

} // namespace kavren::benchdata
