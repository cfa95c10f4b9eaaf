#pragma once

#include <QSize>
#include <QString>

#include <vector>

namespace kavren::test {

// What a careful reader must make of one file of the hostile corpus.
enum class HostileOutcome { indexed, corrupt, tooLarge, empty };

struct HostileFile {
    QString path;     // absolute
    QString name;     // relative to the corpus folder, e.g. "bombs/png_30000.png"
    HostileOutcome outcome;
    QSize size;       // the picture's size when indexed, its declared size when too large
};

// Writes the corpus of broken, hostile and unusual image files made by
// tools/make_hostile_images.py into folder and returns what each file is. Throws when the tool
// cannot run.
std::vector<HostileFile> writeHostileCorpus(const QString& folder);

} // namespace kavren::test
