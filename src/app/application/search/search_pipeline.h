#pragma once

#include "application/search/search_candidate_finder.h"
#include "application/search/search_types.h"
#include "domain/entities/crop_quad.h"
#include "domain/services/i_match_verifier.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <vector>

namespace kavren {

class IEmbeddingService;
class IImageCropperService;
class IPrintLocator;
class IVectorIndexService;

// What finds the print's corners and tells the exact original among near-identical frames.
// Without them a search is the plain one: rectangle detection and cut, the embedding's best hit.
struct QueryMatching {
    IPrintLocator* locator = nullptr;
    IMatchVerifier* verifier = nullptr;
};

// One search of a still. The plain one cuts the crop's rectangle and takes the embedding's best hit
// at 90 % or more. The verified one goes through its rounds in order (first cut, second chance,
// session, re-fit), each verifying the candidates gathered so far, and ranks them once at the end.
class SearchPipeline {
public:
    struct Query {
        QString stillPath;
        CropQuad quad;
        double proposalConfidence = 1.0;
        int rotation = 0;
        int candidateCount = 0; // nearest photos listed besides the result
        bool showVerifiedBelowThreshold = true;
    };

    SearchPipeline(IImageCropperService& cropper, IEmbeddingService& embeddingService, IVectorIndexService& vectorIndex,
                   SearchCandidateFinder& candidateFinder, QueryMatching matching);

    // queryPath: where the cut is written; the whole frame's goes beside it.
    QCoro::Task<SearchOutcome> plain(Query query, QString queryPath);
    QCoro::Task<SearchOutcome> verified(Query query, QString queryPath);

private:
    struct QueryCut;
    struct Rounds;
    struct IndexSearch;

    // The cut's embedding and the index's hits for it, with the log lines of both steps.
    QCoro::Task<IndexSearch> searchIndex(QString cutPath, int wanted, bool verifying);
    QCoro::Task<QString> cutQuery(const Query& query, CropQuad quad, QString queryPath);
    // The cut grown by a margin, small: the print's own edge lies inside it even where the outline
    // was a little off, and verification reads it at a reduced size anyway. The whole frame, or a
    // quad too lopsided to widen, is read as cut (cutPath).
    QCoro::Task<VerificationQuery> cutForVerification(const Query& query, const QueryCut& cut, QString cutPath);
    // Cuts, embeds and searches one cut, and adds its close candidates (at most wanted) to those
    // gathered. The first cut also gives the nearest photos asked for.
    QCoro::Task<> searchCut(Rounds& rounds, QueryCut cut, int wanted);
    // Verifies the candidates gathered through these queries; the evidence replaces the last round's.
    QCoro::Task<> judge(Rounds& rounds, std::vector<VerificationQuery> queries);

    // The rounds of a verified search.
    // The print's cut, and the whole frame beside it when the outline is doubtful.
    QCoro::Task<> firstCut(Rounds& rounds);
    // Nothing verified through a convincing outline: it was an edge inside the picture after all,
    // and the whole frame is searched with more neighbours.
    QCoro::Task<> secondChance(Rounds& rounds);
    // The verified frame's session may hold frames the print's embedding did not bring near: the
    // printed one may be among them, and must be judged before any frame is named.
    QCoro::Task<> session(Rounds& rounds);
    // The verified frame's outline, carried back into the still, is where the print lies: the
    // frames are judged again through a cut that fits it, as the first one may have been a little off.
    QCoro::Task<> refit(Rounds& rounds);

    IImageCropperService& cropper_;
    IEmbeddingService& embeddingService_;
    IVectorIndexService& vectorIndex_;
    SearchCandidateFinder& candidateFinder_;
    QueryMatching matching_;
};

} // namespace kavren
