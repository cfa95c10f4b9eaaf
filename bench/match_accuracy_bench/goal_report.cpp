#include "goal_report.h"

#include <cstdio>
#include <functional>

namespace kavren::bench {

namespace {

struct Goal {
    const char* row;
    const char* figure;
    std::function<std::optional<double>(const TallyFigures&)> value;
    bool atLeast; // else at most
    double bound;
};

} // namespace

void printGoals(const std::vector<AccuracyTally>& rows)
{
    const Goal goals[] = {
        {"table", "exact1", [](const TallyFigures& f) { return f.exactFirst; }, true, 95.0},
        {"table burst", "exact1", [](const TallyFigures& f) { return f.exactFirst; }, true, 95.0},
        {"table", "MATCH-", [](const TallyFigures& f) { return f.matchWrong; }, false, 0.5},
        {"table", "corner2%", [](const TallyFigures& f) { return f.cornersWithinTolerance; }, true, 95.0},
        {"scan", "exact1", [](const TallyFigures& f) { return f.exactFirst; }, true, 99.0},
        {"reencoded", "exact1", [](const TallyFigures& f) { return f.exactFirst; }, true, 99.0},
        {"stranger", "MATCH-", [](const TallyFigures& f) { return f.matchWrong; }, false, 1.0},
    };
    for (const Goal& goal : goals)
        for (const AccuracyTally& row : rows) {
            if (row.label() != QLatin1String(goal.row) || row.empty())
                continue;
            const std::optional<double> value = goal.value(row.figures());
            const char* verdict = !value ? "not measured"
                                  : (goal.atLeast ? *value >= goal.bound : *value <= goal.bound) ? "met"
                                                                                                  : "missed";
            std::printf("goal %-12s %-9s %s %5.1f: %s %s\n", goal.row, goal.figure, goal.atLeast ? ">=" : "<=",
                        goal.bound, value ? qPrintable(QString::number(*value, 'f', 1)) : "n/a", verdict);
        }
}

} // namespace kavren::bench
