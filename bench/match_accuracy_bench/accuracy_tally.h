#pragma once

#include "query_judge.h"

#include <QString>

#include <optional>
#include <vector>

namespace kavren::bench {

// A row's figures: shares in percent of the queries searched, empty where they do not apply or
// were not reported.
struct TallyFigures {
    qsizetype queries = 0;
    qsizetype failed = 0;
    std::optional<double> exactFirst;
    std::optional<double> sceneFirst;
    std::optional<double> exactInTop;
    std::optional<double> matchRight;
    std::optional<double> matchWrong; // for strangers: any match
    std::optional<double> verified;
    std::optional<double> cornerErrorMean; // percent of the photo's diagonal
    std::optional<double> cornersWithinTolerance;
    std::optional<double> searchMsMedian;
    std::optional<double> searchMsP95;
};

// The figures of one row of the benchmark's table: a kind of query, or a part of one.
class AccuracyTally {
public:
    // Strangers have no original: their row counts matches as wrong and leaves the others empty.
    AccuracyTally(QString label, bool strangers) : label_(std::move(label)), strangers_(strangers) {}

    void add(const JudgedQuery& judged) { judged_.push_back(judged); }
    bool empty() const { return judged_.empty(); }
    const QString& label() const { return label_; }

    TallyFigures figures() const;
    static QString header();
    QString row() const;

private:
    QString label_;
    bool strangers_;
    std::vector<JudgedQuery> judged_;
};

} // namespace kavren::bench
