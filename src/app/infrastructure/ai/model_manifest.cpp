#include "infrastructure/ai/model_manifest.h"

#include "core/errors/exceptions.h"
#include "core/utils/file_contents.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

namespace kavren {

namespace {

const QString kInstalledName = QStringLiteral("../share/kavren/model_manifest.json");
const QString kBuiltIn = QStringLiteral(":/assets/models/model_manifest.json");

std::vector<qint64> shapeOf(const QJsonValue& value)
{
    std::vector<qint64> shape;
    for (const QJsonValue& dim : value.toArray())
        shape.push_back(dim.toInteger(-1));
    return shape;
}

// Only a model the program can feed and read is worth fetching.
void requireContract(const QString& name, const QJsonObject& contract)
{
    const std::vector<qint64> input = shapeOf(contract.value(QStringLiteral("input")));
    const std::vector<qint64> output = shapeOf(contract.value(QStringLiteral("output")));
    if (input != std::vector<qint64>{1, 3, 224, 224} || output.empty() || output.back() != 512)
        throw ArgumentError(QStringLiteral("model %1: its contract must be input [1, 3, 224, 224] and output [B, 512]")
                                .arg(name));
}

ModelManifestEntry entryFrom(const QJsonObject& object)
{
    ModelManifestEntry entry;
    entry.name = object.value(QStringLiteral("name")).toString();
    if (entry.name.isEmpty())
        throw ArgumentError(QStringLiteral("a model without a name"));
    entry.title = object.value(QStringLiteral("title")).toString(entry.name);
    entry.version = object.value(QStringLiteral("version")).toString();
    entry.licence = object.value(QStringLiteral("licence")).toString();
    entry.source = object.value(QStringLiteral("source")).toString();
    entry.fileName = object.value(QStringLiteral("fileName")).toString();
    // The file name lands in the models folder: no folder part may lead elsewhere.
    if (entry.fileName.isEmpty() || entry.fileName != QFileInfo(entry.fileName).fileName() ||
        entry.fileName.startsWith(u'.'))
        throw ArgumentError(QStringLiteral("model %1: fileName must be a plain file name").arg(entry.name));
    for (const QJsonValue& url : object.value(QStringLiteral("urls")).toArray()) {
        const QUrl parsed(url.toString(), QUrl::StrictMode);
        if (!parsed.isValid() || (parsed.scheme() != QLatin1String("https") && parsed.scheme() != QLatin1String("http")))
            throw ArgumentError(QStringLiteral("model %1: not a web address: %2").arg(entry.name, url.toString()));
        entry.urls << url.toString();
    }
    if (entry.urls.isEmpty())
        throw ArgumentError(QStringLiteral("model %1: no download address").arg(entry.name));
    entry.size = object.value(QStringLiteral("size")).toInteger(0);
    entry.approximateSize = object.value(QStringLiteral("approximateSize")).toInteger(0);
    if (entry.size < 0 || entry.approximateSize < 0)
        throw ArgumentError(QStringLiteral("model %1: a negative size").arg(entry.name));
    entry.sha256 = object.value(QStringLiteral("sha256")).toString().toLower();
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    if (!entry.sha256.isEmpty() && !hex.match(entry.sha256).hasMatch())
        throw ArgumentError(QStringLiteral("model %1: sha256 must be 64 hex digits or empty").arg(entry.name));
    requireContract(entry.name, object.value(QStringLiteral("contract")).toObject());
    return entry;
}

} // namespace

QString ModelManifest::defaultPath()
{
    const QString installed = QDir(QCoreApplication::applicationDirPath()).filePath(kInstalledName);
    return QFileInfo(installed).isFile() ? QDir::cleanPath(installed) : kBuiltIn;
}

ModelManifest ModelManifest::parse(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (!document.isObject())
        throw ArgumentError(QStringLiteral("the model manifest is not a JSON object: ") + error.errorString());
    ModelManifest manifest;
    for (const QJsonValue& model : document.object().value(QStringLiteral("models")).toArray())
        manifest.entries_.push_back(entryFrom(model.toObject()));
    if (manifest.entries_.empty())
        throw ArgumentError(QStringLiteral("the model manifest lists no model"));
    return manifest;
}

ModelManifest ModelManifest::load(const QString& path)
{
    return parse(readFileContents(path));
}

} // namespace kavren
