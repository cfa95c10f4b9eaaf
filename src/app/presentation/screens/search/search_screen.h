#pragma once

#include <QWidget>

#include <memory>

class QFrame;
class QStackedLayout;
class QVBoxLayout;

namespace kavren {

class CameraLease;
class CompactArrangement;
class CameraPreviewView;
class CropView;
class IImageFileChooser;
class PhotoSearchController;
class SearchErrorBanner;
class SearchResultsView;
class SegmentedChoice;
class StageMessage;
class StepBreadcrumbs;
class WarningLine;
struct ScreenContext;

// The find-photo screen: the source switch, the step breadcrumbs, what keeps a search from finding
// every photo (no image model, photos on a disconnected drive), the controller's message and the
// stage card whose content follows the search step. Compact below 600. An image file dropped on it,
// or chosen with Ctrl+O anywhere in its window, is searched as one chosen in the file dialog.
class SearchScreen : public QWidget {
    Q_OBJECT
public:
    explicit SearchScreen(const ScreenContext& context, QWidget* parent = nullptr);
    ~SearchScreen() override;

    // Opens the file dialog and takes the chosen file; a cancelled dialog changes nothing.
    void pickFile();

    bool isCompact() const;
    SegmentedChoice* sourceSwitch() const { return source_; }
    StepBreadcrumbs* breadcrumbs() const { return breadcrumbs_; }
    SearchErrorBanner* errorBanner() const { return banner_; }
    WarningLine* noModelWarning() const { return noModel_; }
    WarningLine* offlineWarning() const { return offline_; }
    CameraPreviewView* captureStage() const { return capture_; }
    CropView* cropStage() const { return crop_; }
    StageMessage* searchingStage() const { return searching_; }
    SearchResultsView* resultsStage() const { return results_; }
    QWidget* currentStage() const;

    static constexpr int kCompactBelow = 600;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void connectControls(const ScreenContext& context);
    void refresh();
    void arrange(bool compact);
    void takeFile(const QString& path);

    PhotoSearchController& controller_;
    IImageFileChooser& chooser_;
    QVBoxLayout* body_;
    SegmentedChoice* source_;
    StepBreadcrumbs* breadcrumbs_;
    WarningLine* noModel_;
    WarningLine* offline_;
    SearchErrorBanner* banner_;
    QFrame* stageCard_;
    QStackedLayout* stages_;
    CameraPreviewView* capture_;
    CropView* crop_;
    StageMessage* searching_;
    SearchResultsView* results_;
    CompactArrangement* arrangement_;
    std::unique_ptr<CameraLease> cameraLease_; // last: it goes first, while the stages still hear it
};

} // namespace kavren
