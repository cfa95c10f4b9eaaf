#include "accuracy_tally.h"

#include <algorithm>
#include <cmath>

namespace kavren::bench {

namespace {

constexpr double cornerTolerance = 0.02; // of the photo's diagonal

std::optional<double> percent(qsizetype part, qsizetype whole)
{
    return whole > 0 ? std::optional<double>(100.0 * static_cast<double>(part) / static_cast<double>(whole)) : std::nullopt;
}

// The value at quantile q of the sorted values, by the nearest rank.
double quantile(const std::vector<double>& sorted, double q)
{
    const auto rank = static_cast<std::size_t>(std::ceil(q * static_cast<double>(sorted.size())));
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

QString cell(const std::optional<double>& value, int decimals = 1)
{
    return value ? QString::number(*value, 'f', decimals) : QStringLiteral("n/a");
}

QString columns(const QStringList& cells)
{
    static const int widths[] = {14, 6, 7, 8, 8, 8, 8, 8, 9, 9, 9, 9, 9};
    QString line;
    for (int i = 0; i < cells.size(); ++i)
        line += i == 0 ? cells[i].leftJustified(widths[i]) : cells[i].rightJustified(widths[i]);
    return line;
}

} // namespace

TallyFigures AccuracyTally::figures() const
{
    TallyFigures f;
    f.queries = static_cast<qsizetype>(judged_.size());
    qsizetype searched = 0, exactFirst = 0, sceneFirst = 0, exactInTop = 0, right = 0, wrong = 0;
    qsizetype verifiedKnown = 0, verified = 0, withinTolerance = 0;
    double cornerSum = 0;
    std::vector<double> times;
    std::vector<double> cornerErrors;
    for (const JudgedQuery& j : judged_) {
        if (j.failed) {
            ++f.failed;
            continue;
        }
        ++searched;
        exactFirst += j.exactFirst ? 1 : 0;
        sceneFirst += j.sceneFirst ? 1 : 0;
        exactInTop += j.exactInTop ? 1 : 0;
        right += j.matchRight ? 1 : 0;
        wrong += j.matched && !j.matchRight ? 1 : 0;
        if (j.verified) {
            ++verifiedKnown;
            verified += *j.verified ? 1 : 0;
        }
        if (j.cornerError) {
            cornerErrors.push_back(*j.cornerError);
            cornerSum += *j.cornerError;
            withinTolerance += *j.cornerError <= cornerTolerance ? 1 : 0;
        }
        times.push_back(j.searchMs);
    }
    if (!strangers_) {
        f.exactFirst = percent(exactFirst, searched);
        f.sceneFirst = percent(sceneFirst, searched);
        f.exactInTop = percent(exactInTop, searched);
        f.matchRight = percent(right, searched);
    }
    f.matchWrong = percent(wrong, searched);
    f.verified = percent(verified, verifiedKnown);
    if (!cornerErrors.empty())
        f.cornerErrorMean = 100.0 * cornerSum / static_cast<double>(cornerErrors.size());
    f.cornersWithinTolerance = percent(withinTolerance, static_cast<qsizetype>(cornerErrors.size()));
    std::sort(times.begin(), times.end());
    if (!times.empty()) {
        f.searchMsMedian = quantile(times, 0.5);
        f.searchMsP95 = quantile(times, 0.95);
    }
    return f;
}

QString AccuracyTally::header()
{
    return columns({"kind", "n", "failed", "exact1", "scene1", "exact5", "MATCH+", "MATCH-", "verified", "corner%",
                    "corner2%", "ms p50", "ms p95"});
}

QString AccuracyTally::row() const
{
    const TallyFigures f = figures();
    // Strangers have no original to find: their first columns do not apply.
    const auto known = [this](const std::optional<double>& value) { return strangers_ ? QStringLiteral("-") : cell(value); };
    return columns({label_, QString::number(f.queries), QString::number(f.failed), known(f.exactFirst),
                    known(f.sceneFirst), known(f.exactInTop), known(f.matchRight), cell(f.matchWrong),
                    cell(f.verified), cell(f.cornerErrorMean, 2), cell(f.cornersWithinTolerance),
                    cell(f.searchMsMedian), cell(f.searchMsP95)});
}

} // namespace kavren::bench
