#include "startup/model_load_marker.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace kavren {

namespace {

QJsonObject noteFor(const QString& modelPath)
{
    const QFileInfo file(modelPath);
    return QJsonObject{{QStringLiteral("path"), file.absoluteFilePath()},
                       {QStringLiteral("size"), file.size()},
                       {QStringLiteral("modified"), file.lastModified().toMSecsSinceEpoch()}};
}

QJsonArray readNotes(const QString& markerPath)
{
    QFile file(markerPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).array();
}

void writeNotes(const QString& markerPath, const QJsonArray& notes)
{
    if (notes.isEmpty()) {
        QFile::remove(markerPath);
        return;
    }
    QDir().mkpath(QFileInfo(markerPath).absolutePath());
    QSaveFile file(markerPath);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QJsonDocument(notes).toJson(QJsonDocument::Compact));
        file.commit();
    }
}

} // namespace

ModelLoadMarker::ModelLoadMarker(QString markerPath) : markerPath_(std::move(markerPath)) {}

bool ModelLoadMarker::endedTheProgram(const QString& modelPath) const
{
    return readNotes(markerPath_).contains(noteFor(modelPath));
}

void ModelLoadMarker::begin(const QString& modelPath)
{
    QJsonArray notes = readNotes(markerPath_);
    // Notes of files changed since have served their purpose.
    for (qsizetype i = notes.size() - 1; i >= 0; --i) {
        const QString path = notes.at(i).toObject().value(QStringLiteral("path")).toString();
        if (notes.at(i).toObject() != noteFor(path))
            notes.removeAt(i);
    }
    notes.append(noteFor(modelPath));
    writeNotes(markerPath_, notes);
}

void ModelLoadMarker::end(const QString& modelPath)
{
    QJsonArray notes = readNotes(markerPath_);
    const QJsonObject note = noteFor(modelPath);
    for (qsizetype i = notes.size() - 1; i >= 0; --i) {
        if (notes.at(i).toObject() == note) {
            notes.removeAt(i);
            break;
        }
    }
    writeNotes(markerPath_, notes);
}

} // namespace kavren
