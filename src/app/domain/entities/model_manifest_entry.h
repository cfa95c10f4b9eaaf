#pragma once

#include <QString>
#include <QStringList>

namespace kavren {

// One downloadable image model as the shipped manifest describes it.
struct ModelManifestEntry {
    QString name;
    QString title;
    QString version;
    QString licence;
    QString source;   // where the file comes from, for people
    QString fileName; // the name it is installed under
    QStringList urls; // download addresses, tried in order
    // Exact size in bytes; 0 while not pinned yet (then approximateSize only sizes the button and the
    // free-space check).
    qint64 size = 0;
    qint64 approximateSize = 0;
    // SHA-256 in lower-case hex; empty while not pinned yet (then the file's own is recorded and shown).
    QString sha256;

    // The size to plan with: the exact one when pinned.
    qint64 expectedSize() const { return size > 0 ? size : approximateSize; }
};

} // namespace kavren
