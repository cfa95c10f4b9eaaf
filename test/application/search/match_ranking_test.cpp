#include "application/search/match_ranking.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace kavren;

namespace {

struct Seen {
    double confidence;
    int points;
    double agreement = 0.0;
};

std::vector<SearchCandidate> candidatesOf(const std::vector<Seen>& seen)
{
    std::vector<SearchCandidate> candidates;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SearchResult result;
        result.filePath = QStringLiteral("/photos/%1.jpg").arg(i);
        result.confidence = seen[i].confidence;
        candidates.push_back({qint64(i + 1), result});
    }
    return candidates;
}

MatchEvidence evidenceOf(const std::vector<Seen>& seen, int queryFeatures)
{
    MatchEvidence evidence{{queryFeatures}, {}};
    for (const Seen& one : seen)
        evidence.candidates.push_back({one.points, one.points > 0 ? 0 : -1, 500, one.agreement});
    return evidence;
}

QStringList pathsOf(const std::vector<SearchResult>& results)
{
    QStringList paths;
    for (const SearchResult& result : results)
        paths << result.filePath;
    return paths;
}

} // namespace

TEST(MatchRanking, VerificationDecidesAmongCloseCandidates)
{
    struct Case {
        const char* name;
        std::vector<Seen> seen;
        int queryFeatures;
        bool showVerifiedBelowThreshold;
        QString result;        // empty for none
        QStringList sameSession;
    };
    const Case cases[] = {
        {"the frame that agrees best beats a better score and more points",
         {{0.95, 300, 0.81}, {0.94, 210, 0.93}, {0.93, 5}}, 800, true, "/photos/1.jpg", {"/photos/0.jpg"}},
        {"without verification the 90 % rule stays", {{0.95, 20}, {0.94, 15}}, 800, true, "/photos/0.jpg",
         {"/photos/1.jpg"}},
        {"a close photo verification rejects is only similar", {{0.96, 3}, {0.80, 2}}, 800, true, "",
         {"/photos/0.jpg"}},
        {"a query with too few features rejects nothing", {{0.96, 3}}, 60, true, "/photos/0.jpg", {}},
        {"a verified photo below 90 % is the result", {{0.86, 150}, {0.85, 30}}, 800, true, "/photos/0.jpg",
         {"/photos/1.jpg"}},
        {"unless the setting is off", {{0.86, 150}, {0.85, 30}}, 800, false, "", {"/photos/0.jpg", "/photos/1.jpg"}},
        {"nothing near", {{0.70, 4}, {0.69, 0}}, 800, true, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MatchRanking::Decision decision = MatchRanking::decide(
            candidatesOf(c.seen), evidenceOf(c.seen, c.queryFeatures), c.showVerifiedBelowThreshold);
        EXPECT_EQ(pathsOf(decision.results), c.result.isEmpty() ? QStringList() : QStringList{c.result});
        EXPECT_EQ(pathsOf(decision.sameSession), c.sameSession);
        if (!decision.results.empty()) {
            const int index = c.result.mid(8, 1).toInt(); // "/photos/N.jpg"
            EXPECT_EQ(decision.results[0].matchingPoints, c.seen[index].points);
            EXPECT_EQ(decision.results[0].verified, c.seen[index].points >= MatchRanking::kConfirming);
        }
    }
}
