#pragma once

#include "application/search/search_candidate_finder.h"
#include "application/search/search_types.h"
#include "application/search/search_pipeline.h"
#include "domain/entities/crop_quad.h"
#include "domain/entities/crop_rect.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>

#include <optional>
#include <vector>

namespace kavren {

class ICameraService;
class IDesktopLauncher;
class IEmbeddingService;
class IImageCropperService;
class IPhotoRepository;
class IVectorIndexService;

// The whole state of the search screen, and the search itself: query image from the camera or a
// file, crop, embed, nearest photo, and the actions on the match.
class PhotoSearchController : public QObject {
    Q_OBJECT
public:
    PhotoSearchController(ICameraService& cameraService, IImageCropperService& cropper,
                          IEmbeddingService& embeddingService, IPhotoRepository& photoRepository,
                          IVectorIndexService& vectorIndex, IDesktopLauncher& desktop, QueryMatching matching = {},
                          QObject* parent = nullptr);

    SearchMode mode() const { return mode_; }
    SearchStep step() const { return step_; }
    bool isSearching() const { return isSearching_; }
    const std::optional<QString>& capturedImagePath() const { return capturedImagePath_; }
    const std::optional<QString>& queryImagePath() const { return queryImagePath_; }
    CropRect cropRect() const { return cropRect_; }
    // The crop as four corners; after a rectangle operation, the rectangle's corners.
    const CropQuad& cropQuad() const { return cropQuad_; }
    int rotation() const { return rotation_; }
    const AspectRatioPreset& selectedPreset() const { return selectedPreset_; }
    const std::vector<SearchResult>& results() const { return results_; }
    // The nearest existing photos of the last search, best first, when candidates were asked for.
    const std::vector<SearchCandidate>& candidates() const { return candidates_; }
    // The other frames of the match's session (close scores, fewer agreeing points), best first.
    const std::vector<SearchResult>& sameSessionResults() const { return sameSessionResults_; }
    // Several frames of one session fit the print and verification could not tell which was
    // printed: none is named the match; sameSessionResults holds them, the likeliest first.
    bool isSessionUndecided() const { return isSessionUndecided_; }
    // Whether the captured still is too blurred for a reliable search; the search stays allowed.
    bool isStillBlurry() const { return isStillBlurry_; }
    // How convincing the proposed corners were (0 to 1); 1 once the user has set the crop.
    double proposalConfidence() const { return proposalConfidence_; }
    // The corners of the query the last search's result came from: the crop, or the whole frame
    // when that search found the better result.
    const CropQuad& searchedQuad() const { return searchedQuad_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    std::optional<double> searchDurationMs() const { return searchDurationMs_; }
    const QStringList& cameraNames() const { return cameraNames_; }
    int selectedCameraIndex() const { return selectedCameraIndex_; }
    bool isCameraInitializing() const;
    // Why the last opening or switch of a listed camera failed (busy, unplugged); none after a success.
    const std::optional<QString>& cameraFailure() const { return cameraFailure_; }
    ICameraService& cameraService() const { return cameraService_; }

    QCoro::Task<> initCamera();
    void setMode(SearchMode mode);
    void backToCapture();
    QCoro::Task<> selectImageFile(QString path);
    QCoro::Task<> setCapturedImage(QString path);
    // A file dropped on the search: taken as a chosen file when it is a supported image; otherwise
    // errorMessage says so and nothing else changes.
    QCoro::Task<> selectDroppedFile(QString path);
    QCoro::Task<> captureFromCamera();
    QCoro::Task<> switchCamera(int index);
    // Whether a screen shows the camera's picture now. Hidden, the camera is released (once an opening
    // under way has ended), so its light goes off and other programs may use it; shown again, it is
    // opened again.
    void setCameraShown(bool shown);
    void updateCropRect(CropRect rect);
    // Proposes the print's rectangle again from the captured picture as stored, whatever the rotation.
    QCoro::Task<> detectCropBoundary();
    // The print's corners as dragged on the crop step; cropRect follows as their bounds.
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
    QCoro::Task<> openOriginal(QString path);
    QCoro::Task<> openContainingFolder(QString path);
    QCoro::Task<> copyPathToClipboard(QString path);
    // Clears errorMessage and keeps everything else, the match included.
    void dismissError();

    // The message of a search over a library without indexed photos; the screen offers the way there.
    static QString emptyLibraryMessage();

    // The folder query images are written to.
    static QString queryFolder();

Q_SIGNALS:
    void changed();
    // Opening or revealing an original failed; also in errorMessage. A dialog in front of the screen
    // shows it where the user clicked.
    void launchFailed(const QString& message);

private:
    QCoro::Task<SearchOutcome> runSearchPipeline();
    QCoro::Task<> proposePrint();
    bool isMatching() const;
    // The user has chosen the crop: the proposal's doubt no longer applies.
    void cropChosen();
    enum class LaunchKind { open, reveal };
    QCoro::Task<> launch(QString path, LaunchKind kind);
    void startCameraIfIdle();
    QCoro::Task<> releaseCamera();

    ICameraService& cameraService_;
    IImageCropperService& cropper_;
    IEmbeddingService& embeddingService_;
    IVectorIndexService& vectorIndex_;
    IDesktopLauncher& desktop_;
    SearchCandidateFinder candidateFinder_;
    QueryMatching matching_;
    SearchPipeline pipeline_;

    SearchMode mode_ = SearchMode::camera;
    SearchStep step_ = SearchStep::capture;
    bool isSearching_ = false;
    std::optional<QString> capturedImagePath_;
    std::optional<QString> queryImagePath_;
    CropRect cropRect_ = defaultCropInset;
    CropQuad cropQuad_ = CropQuad::of(defaultCropInset);
    int rotation_ = 0;
    AspectRatioPreset selectedPreset_ = freePreset();
    std::vector<SearchResult> results_;
    std::vector<SearchCandidate> candidates_;
    std::vector<SearchResult> sameSessionResults_;
    bool isSessionUndecided_ = false;
    int candidateCount_ = 0;
    bool showVerifiedBelowThreshold_ = true;
    bool matchingEnabled_ = true;
    bool isStillBlurry_ = false;
    double proposalConfidence_ = 1.0;
    CropQuad searchedQuad_ = CropQuad::of(defaultCropInset);
    std::optional<QString> errorMessage_;
    std::optional<double> searchDurationMs_;
    QStringList cameraNames_;
    int selectedCameraIndex_ = 0;
    bool isStartingCamera_ = false;
    std::optional<QString> cameraFailure_;
    bool cameraShown_ = false;
    bool releaseAfterStart_ = false; // hidden while the camera was opening
};

} // namespace kavren
