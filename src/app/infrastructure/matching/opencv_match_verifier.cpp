#include "infrastructure/matching/opencv_match_verifier.h"

#include "core/utils/worker.h"
#include "infrastructure/matching/local_features.h"
#include "infrastructure/matching/photometric_agreement.h"
#include "infrastructure/matching/reduced_image_reader.h"

#include <opencv2/core/utility.hpp>

namespace kavren {

namespace {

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

MatchEvidence evidenceFor(const std::vector<QString>& queryPaths, const std::vector<QString>& candidatePaths)
{
    std::vector<Described> queries(queryPaths.size());
    cv::parallel_for_(cv::Range(0, int(queryPaths.size())), [&](const cv::Range& range) {
        for (int q = range.start; q < range.end; ++q)
            queries[q] = Described::of(queryPaths[q]);
    });
    MatchEvidence evidence;
    for (const Described& query : queries)
        evidence.queryFeatures.push_back(int(query.features.keypoints.size()));
    evidence.candidates.resize(candidatePaths.size());
    // Each candidate is read and described once, then matched against every query.
    cv::parallel_for_(cv::Range(0, int(candidatePaths.size())), [&](const cv::Range& range) {
        for (int i = range.start; i < range.end; ++i) {
            const Described candidate = Described::of(candidatePaths[i]);
            CandidateEvidence& seen = evidence.candidates[i];
            seen.features = int(candidate.features.keypoints.size());
            for (int q = 0; q < int(queries.size()); ++q) {
                const LocalFeatures::Agreement agreement = queries[q].features.agreementWith(candidate.features);
                if (agreement.points <= seen.matchingPoints)
                    continue;
                seen.matchingPoints = agreement.points;
                seen.query = q;
                seen.agreement = PhotometricAgreement::of(queries[q].grey, candidate.grey, agreement.mapping);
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
