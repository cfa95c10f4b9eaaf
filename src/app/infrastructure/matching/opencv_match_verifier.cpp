#include "infrastructure/matching/opencv_match_verifier.h"

#include "core/utils/worker.h"
#include "infrastructure/matching/local_features.h"
#include "infrastructure/matching/photometric_agreement.h"
#include "infrastructure/matching/reduced_image_reader.h"

#include <opencv2/core/utility.hpp>

#include <algorithm>

namespace kavren {

namespace {

// Fewer agreeing points give no alignment worth comparing pixels through.
constexpr int kAligning = 20;

struct Described {
    cv::Mat grey;
    LocalFeatures features;

    static Described of(const QString& path)
    {
        Described image{ReducedImageReader::grey(path, OpenCvMatchVerifier::kSide), {}};
        image.features = LocalFeatures::of(image.grey);
        return image;
    }
};

struct Query {
    Described described;
    cv::Mat soft;
};

// One candidate seen through each query: its agreeing points and, where they align it, its pixels
// in that query's frame.
struct Fitted {
    std::vector<int> points;
    std::vector<AlignedFrame> frames;
};

Fitted fit(const std::vector<Query>& queries, const Described& candidate, CandidateEvidence& seen)
{
    Fitted fitted{std::vector<int>(queries.size(), 0), std::vector<AlignedFrame>(queries.size())};
    for (std::size_t q = 0; q < queries.size(); ++q) {
        const LocalFeatures::Agreement agreement = queries[q].described.features.agreementWith(candidate.features);
        fitted.points[q] = agreement.points;
        if (agreement.points >= kAligning)
            fitted.frames[q] = AlignedFrame::of(queries[q].soft, candidate.grey, agreement.mapping);
        if (agreement.points <= seen.matchingPoints)
            continue;
        seen.matchingPoints = agreement.points;
        seen.query = int(q);
        seen.correlation = PhotometricAgreement::correlation(queries[q].soft, fitted.frames[q]);
        seen.agreement = fitted.frames[q].coverage * std::max(seen.correlation, 0.0);
    }
    return fitted;
}

// Two candidates are told apart through the query that fits the weaker of them best.
FrameDistinction distinguish(const std::vector<Query>& queries, const Fitted& a, const Fitted& b)
{
    int chosen = -1;
    for (std::size_t q = 0; q < queries.size(); ++q) {
        if (a.frames[q].coverage <= 0.0 || b.frames[q].coverage <= 0.0)
            continue;
        if (chosen < 0 || std::min(a.points[q], b.points[q]) > std::min(a.points[chosen], b.points[chosen]))
            chosen = int(q);
    }
    if (chosen < 0)
        return {};
    return PhotometricAgreement::distinction(queries[chosen].soft, a.frames[chosen], b.frames[chosen]);
}

MatchEvidence evidenceFor(const std::vector<QString>& queryPaths, const std::vector<QString>& candidatePaths)
{
    std::vector<Query> queries(queryPaths.size());
    cv::parallel_for_(cv::Range(0, int(queryPaths.size())), [&](const cv::Range& range) {
        for (int q = range.start; q < range.end; ++q) {
            queries[q].described = Described::of(queryPaths[q]);
            if (!queries[q].described.grey.empty())
                queries[q].soft = AlignedFrame::softened(queries[q].described.grey);
        }
    });
    MatchEvidence evidence;
    for (const Query& query : queries)
        evidence.queryFeatures.push_back(int(query.described.features.keypoints.size()));
    const int count = int(candidatePaths.size());
    evidence.candidates.resize(candidatePaths.size());
    std::vector<Fitted> fitted(candidatePaths.size());
    // Each candidate is read and described once, then matched against every query.
    cv::parallel_for_(cv::Range(0, count), [&](const cv::Range& range) {
        for (int i = range.start; i < range.end; ++i) {
            const Described candidate = Described::of(candidatePaths[i]);
            evidence.candidates[i].features = int(candidate.features.keypoints.size());
            fitted[i] = fit(queries, candidate, evidence.candidates[i]);
        }
    });
    evidence.distinctions.assign(candidatePaths.size(), std::vector<FrameDistinction>(candidatePaths.size()));
    cv::parallel_for_(cv::Range(0, count), [&](const cv::Range& range) {
        for (int i = range.start; i < range.end; ++i) {
            for (int j = i + 1; j < count; ++j) {
                const FrameDistinction found = distinguish(queries, fitted[i], fitted[j]);
                evidence.distinctions[i][j] = found;
                evidence.distinctions[j][i] = {found.differ, -found.lead};
            }
        }
    });
    return evidence;
}

} // namespace

QCoro::Task<MatchEvidence> OpenCvMatchVerifier::verify(std::vector<QString> queryPaths,
                                                       std::vector<QString> candidatePaths)
{
    auto work = runOnWorker([queryPaths, candidatePaths] { return evidenceFor(queryPaths, candidatePaths); });
    co_return co_await std::move(work);
}

} // namespace kavren
