#include "application/search/match_ranking.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace kavren;

namespace {

struct Seen {
    double confidence;
    int points;
    double agreement = 0.9;
    double outline = 0.0;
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

// Where frames i and j differ, how much better i explains the query; unlisted pairs do not differ.
struct Lead {
    std::size_t i;
    std::size_t j;
    double lead;
};

MatchEvidence evidenceOf(const std::vector<Seen>& seen, int queryFeatures, const std::vector<Lead>& leads = {})
{
    MatchEvidence evidence{{queryFeatures}, {}, {}};
    for (const Seen& one : seen)
        // The whole query covered: its pixels correlate as closely as they agree.
        evidence.candidates.push_back({one.points, one.points > 0 ? 0 : -1, 500, one.agreement, one.agreement, one.outline,
                                       std::nullopt});
    evidence.distinctions.assign(seen.size(), std::vector<FrameDistinction>(seen.size()));
    for (const Lead& lead : leads) {
        evidence.distinctions[lead.i][lead.j] = {true, lead.lead};
        evidence.distinctions[lead.j][lead.i] = {true, -lead.lead};
    }
    return evidence;
}

const MatchingParameters kVerifier;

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
        {"the frame that agrees best beats a better score and a few more points",
         {{0.95, 300, 0.6}, {0.94, 290, 0.95}, {0.93, 5}}, 800, true, "/photos/1.jpg", {"/photos/0.jpg"}},
        {"many more points and closer agreement decide where no place differs",
         {{0.97, 240, 0.95}, {0.96, 320, 0.99}}, 800, true, "/photos/1.jpg", {"/photos/0.jpg"}},
        {"without verification the 90 % rule stays", {{0.95, 20}, {0.94, 15}}, 800, true, "/photos/0.jpg",
         {"/photos/1.jpg"}},
        {"a close photo verification rejects is only similar", {{0.96, 3}, {0.80, 2}}, 800, true, "",
         {"/photos/0.jpg"}},
        {"a query with too few features rejects nothing", {{0.96, 3}}, 60, true, "/photos/0.jpg", {}},
        {"a verified photo below 90 % is the result", {{0.86, 150}, {0.85, 30}}, 800, true, "/photos/0.jpg",
         {"/photos/1.jpg"}},
        {"unless the setting is off", {{0.86, 150}, {0.85, 30}}, 800, false, "", {"/photos/0.jpg", "/photos/1.jpg"}},
        {"points whose pixels do not agree are chance", {{0.86, 60, 0.05}}, 800, true, "", {"/photos/0.jpg"}},
        {"nothing near", {{0.70, 4}, {0.69, 0}}, 800, true, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MatchRanking::Decision decision = MatchRanking(kVerifier).decide(
            candidatesOf(c.seen), evidenceOf(c.seen, c.queryFeatures), c.showVerifiedBelowThreshold);
        EXPECT_FALSE(decision.undecided);
        EXPECT_EQ(pathsOf(decision.results), c.result.isEmpty() ? QStringList() : QStringList{c.result});
        EXPECT_EQ(pathsOf(decision.sameSession), c.sameSession);
        if (!decision.results.empty()) {
            const int index = c.result.mid(8, 1).toInt(); // "/photos/N.jpg"
            EXPECT_EQ(decision.results[0].matchingPoints, c.seen[index].points);
            EXPECT_EQ(decision.results[0].verified, c.seen[index].points >= kVerifier.confirming
                                                        && c.seen[index].agreement >= kVerifier.correlating);
        }
    }
}

TEST(MatchRanking, WhereNearIdenticalFramesDifferThePrintDecidesOrNoFrameIsNamed)
{
    // As many points and the same pixel agreement: only the places where they differ and how each
    // frame's outline runs along the print's edge can tell.
    struct Case {
        const char* name;
        std::vector<Lead> leads;
        std::vector<double> outlines;
        QString result; // empty for none
        QStringList sameSession;
        bool undecided;
    };
    const Case cases[] = {
        {"the frame the print looks like where they differ is the match, however they score",
         {{1, 0, 0.8}, {1, 2, 0.6}}, {}, "/photos/1.jpg", {"/photos/2.jpg", "/photos/0.jpg"}, false},
        {"too close to tell: every verified frame is shown, the likeliest first",
         {{1, 0, 0.8}, {1, 2, MatchRanking::kClearLead / 2}}, {}, "",
         {"/photos/1.jpg", "/photos/2.jpg", "/photos/0.jpg"}, true},
        {"copies of one photo do not stand in each other's way", {{0, 1, 0.6}}, {}, "/photos/0.jpg",
         {"/photos/2.jpg", "/photos/1.jpg"}, false},
        {"nor do they when nothing else differs", {}, {}, "/photos/0.jpg", {"/photos/1.jpg", "/photos/2.jpg"}, false},
        {"the frame whose outline runs along the print's edge is the match where their pictures agree", {},
         {0.3, 0.95, 0.35}, "/photos/1.jpg", {"/photos/2.jpg", "/photos/0.jpg"}, false},
        {"the outline and the places that differ add up", {{1, 0, 0.3}, {1, 2, 0.3}}, {0.5, 0.8, 0.5},
         "/photos/1.jpg", {"/photos/0.jpg", "/photos/2.jpg"}, false},
        {"frames framed apart are no copies", {}, {0.6, 0.8, 0.6}, "", {"/photos/1.jpg", "/photos/0.jpg", "/photos/2.jpg"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Seen> burst{{0.95, 300, 0.9}, {0.94, 300, 0.9}, {0.93, 300, 0.9}};
        for (std::size_t i = 0; i < c.outlines.size(); ++i)
            burst[i].outline = c.outlines[i];
        const MatchRanking::Decision decision =
            MatchRanking(kVerifier).decide(candidatesOf(burst), evidenceOf(burst, 800, c.leads), true);
        EXPECT_EQ(pathsOf(decision.results), c.result.isEmpty() ? QStringList() : QStringList{c.result});
        EXPECT_EQ(pathsOf(decision.sameSession), c.sameSession);
        EXPECT_EQ(decision.undecided, c.undecided);
    }
}

TEST(MatchRanking, CountsPointsInTheVerifiersUnits)
{
    // A verifier reading at twice the side finds many more agreeing points: its counts say so.
    MatchingParameters finer;
    finer.readingSide *= 2;
    finer.confirming *= 4;
    finer.rejecting *= 4;
    const std::vector<Seen> seen{{0.95, 100}, {0.94, 40}};
    const MatchEvidence evidence = evidenceOf(seen, 800);
    EXPECT_TRUE(MatchRanking(kVerifier).isVerified(evidence.candidates[0]));
    EXPECT_FALSE(MatchRanking(finer).isVerified(evidence.candidates[0]));
    EXPECT_FALSE(MatchRanking(kVerifier).isRejected(evidence.candidates[1], evidence));
    EXPECT_TRUE(MatchRanking(finer).isRejected(evidence.candidates[1], evidence));
}
