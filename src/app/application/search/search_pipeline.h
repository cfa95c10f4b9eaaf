#pragma once

#include "application/search/match_ranking.h"
#include "application/search/search_candidate_finder.h"
#include "application/search/search_types.h"
#include "domain/entities/crop_quad.h"
#include "domain/entities/match_evidence.h"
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
// at 90 % or more. The verified one searches the print's cut (and the whole frame when its outline
// is doubtful), verifies their close candidates against the cuts and ranks them; when nothing
// verifies through the outline, the whole frame is searched and verified after all.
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
    // One cut of the still that was searched with.
    struct QueryCut {
        CropQuad quad;
        QString path;
    };
    // What the searches of a still's cuts gathered for verification.
    struct MatchedSearch {
        std::vector<QString> queryPaths;
        std::vector<VerificationQuery> verified; // what verification reads of each cut
        std::vector<SearchCandidate> nearest; // of the first cut, when candidates were asked for
        std::vector<double> embedding;         // of the first cut
    };

    QCoro::Task<QString> cutQuery(Query query, CropQuad quad, QString queryPath);
    // The cut grown by a margin, small: the print's own edge lies inside it even where the outline
    // was a little off, and verification reads it at a reduced size anyway. The whole frame, or a
    // quad too lopsided to widen, is read as cut (cutPath).
    QCoro::Task<VerificationQuery> cutForVerification(Query query, QueryCut cut, QString cutPath);
    // Cuts, embeds and searches one cut; its close candidates, at most wanted. The first cut also
    // gives the nearest photos asked for.
    QCoro::Task<std::vector<SearchCandidate>> searchCut(Query query, QueryCut cut, int wanted, MatchedSearch* search);
    QCoro::Task<MatchEvidence> verify(std::vector<VerificationQuery> queries, std::vector<SearchCandidate> candidates);
    // The session of the verified candidate with the most points, less the candidates already
    // verified; none when nothing verified.
    QCoro::Task<std::vector<SearchCandidate>> unseenSession(MatchRanking ranking, std::vector<double> embedding,
                                                            std::vector<SearchCandidate> candidates, MatchEvidence evidence);

    IImageCropperService& cropper_;
    IEmbeddingService& embeddingService_;
    IVectorIndexService& vectorIndex_;
    SearchCandidateFinder& candidateFinder_;
    QueryMatching matching_;
};

} // namespace kavren
