/*
 * Scores one search outcome against the photo, scene and outline the query expects. The
 * constructor maps each original's canonical path to its scene, and judge() puts the outcome's
 * paths through the same canonical() before comparing, so both sides have to keep using it. A
 * failed search returns early with the other fields at their defaults.
 */
#include "query_judge.h"

#include <QDir>
#include <QFileInfo>
#include <QLineF>

#include <algorithm>

namespace kavren::bench {

namespace {

// The worst corner's distance from the outline's, over the outline's diagonal, in pixels.
std::optional<double> cornerError(const benchdata::BenchQuery& query, const std::array<QPointF, 4>& truth,
                                  const std::array<QPointF, 4>& found)
{
    // Points are scaled to pixels first because equal fractions are unequal lengths: in a 4000 ×
    // 3000 image 0.01 is 40 pixels across but 30 down.
    const auto pixels = [&query](const QPointF& point) { return QPointF(point.x() * query.width, point.y() * query.height); };
    const double diagonal = (QLineF(pixels(truth[0]), pixels(truth[2])).length() +
                             QLineF(pixels(truth[1]), pixels(truth[3])).length()) / 2;
    if (diagonal <= 0)
        return std::nullopt;
    double worst = 0;
    // Corners are paired by index, so both outlines must start at the same corner and run the same
    // way round.
    for (std::size_t i = 0; i < 4; ++i)
        worst = std::max(worst, QLineF(pixels(truth[i]), pixels(found[i])).length());
    return worst / diagonal;
}

} // namespace

QueryJudge::QueryJudge(const benchdata::BenchManifest& manifest, const QString& folder) : folder_(folder)
{
    for (const benchdata::BenchOriginal& original : manifest.originals)
        sceneOfOriginal_.insert(canonical(QDir(folder_).filePath(original.path)), original.scene);
}

QString QueryJudge::canonical(const QString& path) const
{
    const QString resolved = QFileInfo(path).canonicalFilePath();
    // canonicalFilePath() is empty for a file that does not exist; the cleaned absolute path still
    // allows a comparison.
    return resolved.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : resolved;
}

JudgedQuery QueryJudge::judge(const benchdata::BenchQuery& query, const SearchOutcome& outcome) const
{
    JudgedQuery judged;
    if (outcome.error) {
        judged.failed = true;
        return judged;
    }
    const QString original = query.original ? canonical(QDir(folder_).filePath(*query.original)) : QString();
    if (const std::optional<QString> first = outcome.first()) {
        const QString path = canonical(*first);
        judged.exactFirst = !original.isEmpty() && path == original;
        judged.sceneFirst = query.scene && sceneOfOriginal_.value(path) == *query.scene;
    }
    judged.exactInTop = !original.isEmpty() &&
                        std::any_of(outcome.candidates.begin(), outcome.candidates.end(),
                                    [&](const QString& candidate) { return canonical(candidate) == original; });
    // The first answer may come from the match or the same session, so it need not be among the
    // candidates.
    judged.exactInTop = judged.exactInTop || judged.exactFirst;
    judged.matched = outcome.match.has_value();
    judged.matchRight = judged.matched && !original.isEmpty() && canonical(*outcome.match) == original;
    // Either edge of a white border is a fair answer: the photo's edge or the paper's.
    if (outcome.corners) {
        const auto photo = cornerError(query, query.corners, *outcome.corners);
        const auto paper = cornerError(query, query.paperCorners, *outcome.corners);
        // With errors of 0.08 to the photo and 0.01 to the paper, 0.01 is kept; if one outline
        // gave none, the other's is used.
        judged.cornerError = photo && paper ? std::min(*photo, *paper) : photo ? photo : paper;
    }
    judged.verified = outcome.verified;
    judged.searchMs = outcome.searchMs;
    return judged;
}

} // namespace kavren::bench
