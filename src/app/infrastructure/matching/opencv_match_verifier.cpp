#include "infrastructure/matching/opencv_match_verifier.h"

#include "core/utils/worker.h"
#include "infrastructure/matching/described_image.h"
#include "infrastructure/matching/frame_outline.h"
#include "infrastructure/matching/local_features.h"
#include "infrastructure/matching/photometric_agreement.h"
#include "infrastructure/matching/reduced_image_reader.h"

#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <cmath>

namespace kavren {

namespace {

struct Query {
    DescribedImage described; // the cut
    cv::Mat soft;
    FrameOutline outline;

    static Query of(const VerificationQuery& query, const MatchingParameters& parameters)
    {
        const double reach = 1.0 + 2.0 * query.margin;
        const cv::Mat surround = ReducedImageReader::grey(query.path, int(std::lround(parameters.readingSide * reach)));
        if (surround.empty())
            return {};
        const cv::Rect cut(int(std::lround(surround.cols * query.margin / reach)),
                           int(std::lround(surround.rows * query.margin / reach)),
                           std::max(1, int(std::lround(surround.cols / reach))),
                           std::max(1, int(std::lround(surround.rows / reach))));
        const cv::Mat grey = surround(cut & cv::Rect(0, 0, surround.cols, surround.rows)).clone();
        return {DescribedImage::of(grey, parameters), AlignedFrame::softened(grey), FrameOutline(surround, cv::Point2f(cut.tl()))};
    }
};

// One candidate seen through each query: its agreeing points and, where they align it, its pixels
// in that query's frame.
struct Fitted {
    std::vector<int> points;
    std::vector<AlignedFrame> frames;
};

Fitted fit(const std::vector<Query>& queries, const DescribedImage& candidate, const MatchingParameters& parameters,
           CandidateEvidence& seen)
{
    Fitted fitted{std::vector<int>(queries.size(), 0), std::vector<AlignedFrame>(queries.size())};
    for (std::size_t q = 0; q < queries.size(); ++q) {
        const LocalFeatures::Agreement agreement = queries[q].described.features.agreementWith(candidate.features, parameters);
        fitted.points[q] = agreement.points;
        if (agreement.points >= parameters.aligning)
            fitted.frames[q] = AlignedFrame::of(queries[q].soft, candidate.grey, agreement.mapping);
        if (agreement.points <= seen.matchingPoints)
            continue;
        seen.matchingPoints = agreement.points;
        seen.query = int(q);
        seen.correlation = PhotometricAgreement::correlation(queries[q].soft, fitted.frames[q]);
        seen.agreement = fitted.frames[q].coverage * std::max(seen.correlation, 0.0);
        seen.outline = queries[q].outline.support(agreement.mapping, candidate.grey.size());
        if (agreement.points >= parameters.aligning)
            seen.frame = queries[q].outline.frameIn(agreement.mapping, candidate.grey.size());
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

MatchEvidence evidenceFor(const std::vector<VerificationQuery>& given, const std::vector<QString>& candidatePaths,
                          DescribedOriginals& originals, const MatchingParameters& parameters)
{
    std::vector<Query> queries(given.size());
    cv::parallel_for_(cv::Range(0, int(given.size())), [&](const cv::Range& range) {
        for (int q = range.start; q < range.end; ++q)
            queries[q] = Query::of(given[q], parameters);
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
            const std::shared_ptr<const DescribedImage> candidate = originals.of(candidatePaths[i]);
            evidence.candidates[i].features = int(candidate->features.keypoints.size());
            fitted[i] = fit(queries, *candidate, parameters, evidence.candidates[i]);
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

OpenCvMatchVerifier::OpenCvMatchVerifier(MatchingParameters parameters)
    : parameters_(parameters), originals_(std::make_shared<DescribedOriginals>(kKeptOriginals, parameters))
{
}

QCoro::Task<MatchEvidence> OpenCvMatchVerifier::verify(std::vector<VerificationQuery> queries,
                                                       std::vector<QString> candidatePaths)
{
    auto work = runOnWorker([queries, candidatePaths, originals = originals_, parameters = parameters_] {
        return evidenceFor(queries, candidatePaths, *originals, parameters);
    });
    co_return co_await std::move(work);
}

} // namespace kavren
