#pragma once

#include "application/search/crop_proposer.h"
#include "application/search/original_file_actions.h"
#include "application/search/search_camera_session.h"
#include "application/search/search_candidate_finder.h"
#include "application/search/search_types.h"
#include "application/search/search_pipeline.h"
#include "application/search/search_readiness.h"
#include "domain/entities/crop_quad.h"
#include "domain/entities/crop_state.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <optional>
#include <vector>

namespace kavren {

class ICameraService;
class IDesktopLauncher;
class IEmbeddingService;
class IImageCropperService;
class IPhotoRepository;
class IVectorIndexService;

// The state of the search screen and the search itself: query image from the camera or a file,
// crop, embed, nearest photo. The camera and the actions on the match are its parts.
class PhotoSearchController : public QObject {
    Q_OBJECT
public:
    PhotoSearchController(ICameraService& cameraService, IImageCropperService& cropper,
                          IEmbeddingService& embeddingService, IPhotoRepository& photoRepository,
                          IVectorIndexService& vectorIndex, IDesktopLauncher& desktop, QueryMatching matching = {},
                          QObject* parent = nullptr);

    SearchCameraSession& camera() { return camera_; }
    const SearchCameraSession& camera() const { return camera_; }
    // Opening, revealing and copying an original; a failure also becomes errorMessage.
    OriginalFileActions& originals() { return originals_; }
    // The model, the indexed photos and the photos on disconnected drives; counted again for each
    // new still, and by a screen when it opens.
    SearchReadiness& readiness() { return readiness_; }

    SearchMode mode() const { return mode_; }
    SearchStep step() const { return step_; }
    bool isSearching() const { return isSearching_; }
    const std::optional<QString>& capturedImagePath() const { return capturedImagePath_; }
    const std::optional<QString>& queryImagePath() const { return queryImagePath_; }
    // The crop: its rectangle, the print's corners (after a rectangle operation, the rectangle's
    // corners) and how convincing the proposed corners were (1 once the user has set the crop).
    const CropState& crop() const { return crop_; }
    int rotation() const { return rotation_; }
    const AspectRatioPreset& selectedPreset() const { return selectedPreset_; }
    const std::vector<SearchResult>& results() const { return outcome_.results; }
    // The nearest existing photos of the last search, best first, when candidates were asked for.
    const std::vector<SearchCandidate>& candidates() const { return outcome_.candidates; }
    // The other frames of the match's session (close scores, fewer agreeing points), best first.
    const std::vector<SearchResult>& sameSessionResults() const { return outcome_.sameSession; }
    // Several frames of one session fit the print and verification could not tell which was
    // printed: none is named the match; sameSessionResults holds them, the likeliest first.
    bool isSessionUndecided() const { return outcome_.sessionUndecided; }
    // No match, and a photo on a disconnected drive came at least as close as every photo shown:
    // the print may well be one of those the search could not look at.
    bool bestCandidatesUnavailable() const
    {
        return outcome_.results.empty() && !outcome_.sessionUndecided && bestUnavailable_
               && (outcome_.sameSession.empty() || *bestUnavailable_ >= outcome_.sameSession.front().confidence);
    }
    // Whether the captured still is too blurred for a reliable search; the search stays allowed.
    bool isStillBlurry() const { return isStillBlurry_; }
    // The corners of the query the last search's result came from: the crop, or the whole frame
    // when that search found the better result.
    const CropQuad& searchedQuad() const { return outcome_.searchedQuad; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    std::optional<double> searchDurationMs() const { return searchDurationMs_; }

    // Lists the cameras and opens the chosen one.
    QCoro::Task<> initCamera();
    void setMode(SearchMode mode);
    void backToCapture();
    QCoro::Task<> selectImageFile(QString path) { return setCapturedImage(std::move(path)); }
    QCoro::Task<> setCapturedImage(QString path);
    // A file dropped on the search: taken as a chosen file when it is a supported image; otherwise
    // errorMessage says so and nothing else changes.
    QCoro::Task<> selectDroppedFile(QString path);
    QCoro::Task<> captureFromCamera();
    // Whether a screen shows the camera's picture now. Hidden, the camera is released (once an opening
    // under way has ended), so its light goes off and other programs may use it; shown again, it is
    // opened again.
    void setCameraShown(bool shown);
    void updateCropRect(CropRect rect);
    // Proposes the print's rectangle again from the captured picture as stored, whatever the rotation.
    QCoro::Task<> detectCropBoundary();
    // The print's corners as dragged on the crop step; the rectangle follows as their bounds.
    void updateCropQuad(CropQuad quad);
    void resetCrop();
    void rotate();
    void setPreset(AspectRatioPreset preset);
    QCoro::Task<> executeSearch();
    // How many nearest photos later searches list besides their result, for tools that show more
    // than the screens do; 0, the default, lists none and leaves the search as the screens see it.
    void setCandidateCount(int count);
    // Whether a photo below the confidence threshold that verification confirms strongly is shown
    // as the match; on by default.
    void setShowVerifiedBelowThreshold(bool show) { showVerifiedBelowThreshold_ = show; }
    bool showVerifiedBelowThreshold() const { return showVerifiedBelowThreshold_; }
    // Off, later captures and searches take the plain path even when matching was given: the
    // rectangle detection and cut, no whole-frame search, no verification.
    void setMatchingEnabled(bool enabled) { matchingEnabled_ = enabled; }
    void backToCrop();
    // Clears errorMessage and keeps everything else, the match included.
    void dismissError();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<SearchOutcome> runSearchPipeline();
    void takeOutcome(SearchOutcome outcome);
    bool isMatching() const { return matchingEnabled_ && matching_.locator && matching_.verifier; }
    void setCrop(const CropState& crop);
    void showError(const QString& message);

    IImageCropperService& cropper_;
    SearchReadiness readiness_;
    SearchCameraSession camera_;
    OriginalFileActions originals_;
    SearchCandidateFinder candidateFinder_;
    QueryMatching matching_;
    CropProposer cropProposer_;
    SearchPipeline pipeline_;

    SearchMode mode_ = SearchMode::camera;
    SearchStep step_ = SearchStep::capture;
    bool isSearching_ = false;
    std::optional<QString> capturedImagePath_;
    std::optional<QString> queryImagePath_;
    CropState crop_;
    int rotation_ = 0;
    AspectRatioPreset selectedPreset_ = freePreset();
    // The last search's findings; its query image is queryImagePath_.
    SearchOutcome outcome_;
    std::optional<double> bestUnavailable_; // of the last search's hits, on a disconnected drive
    int candidateCount_ = 0;
    bool showVerifiedBelowThreshold_ = true;
    bool matchingEnabled_ = true;
    bool isStillBlurry_ = false;
    std::optional<QString> errorMessage_;
    std::optional<double> searchDurationMs_;
};

} // namespace kavren
