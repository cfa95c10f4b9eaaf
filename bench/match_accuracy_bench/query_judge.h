#pragma once

#include "bench_manifest.h"
#include "search_outcome.h"

#include <QHash>
#include <QString>

#include <optional>

namespace kavren::bench {

// How one query fared against what the manifest says it should find.
struct JudgedQuery {
    bool failed = false; // the tool could not search the image
    bool exactFirst = false;
    bool sceneFirst = false;
    bool exactInTop = false;
    bool matched = false; // reported as a match at all
    bool matchRight = false;
    // The largest distance of a corner found from the true one, over the diagonal: of the photo's
    // outline or of the paper's, whichever is nearer.
    std::optional<double> cornerError;
    std::optional<bool> verified;
    double searchMs = 0;
};

// Judges the tool's answers against a generated benchmark folder. Paths are compared in their
// canonical form, as the tool prints absolute paths of the files it indexed.
class QueryJudge {
public:
    QueryJudge(const benchdata::BenchManifest& manifest, const QString& folder);

    JudgedQuery judge(const benchdata::BenchQuery& query, const SearchOutcome& outcome) const;

private:
    QString canonical(const QString& path) const;

    QString folder_;
    QHash<QString, QString> sceneOfOriginal_; // canonical path -> scene
};

} // namespace kavren::bench
