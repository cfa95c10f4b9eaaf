#include "presentation/screens/search/search_screen.h"

#include "application/health/health_controller.h"
#include "application/navigation/navigation_controller.h"
#include "application/search/i_image_file_chooser.h"
#include "application/search/search_controller.h"
#include "application/search/search_failure_message.h"
#include "core/utils/detached_task.h"
#include "presentation/screens/main_shell/screen_context.h"
#include "presentation/screens/search/camera_lease.h"
#include "presentation/screens/search/camera_preview_view.h"
#include "presentation/screens/search/crop_view.h"
#include "presentation/screens/search/photo_detail_dialog.h"
#include "presentation/screens/search/search_error_banner.h"
#include "presentation/screens/search/search_results_view.h"
#include "presentation/screens/search/stage_message.h"
#include "presentation/screens/search/step_breadcrumbs.h"
#include "presentation/screens/search/warning_line.h"
#include "presentation/widgets/app_header.h"
#include "presentation/widgets/compact_arrangement.h"
#include "presentation/widgets/error_boundary.h"
#include "presentation/widgets/first_show.h"
#include "presentation/widgets/segmented_choice.h"
#include "presentation/widgets/snack_bar.h"
#include "presentation/widgets/spinner.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QShortcut>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace kavren {

namespace {

constexpr int kStageMargin = 20;
constexpr int kStageMarginCompact = 10;

// The one local file a drag carries; empty for anything else.
QString droppedFile(const QMimeData* data)
{
    if (!data || !data->hasUrls() || data->urls().size() != 1 || !data->urls().first().isLocalFile())
        return {};
    return data->urls().first().toLocalFile();
}

// The chooser may outlive a screen that is replaced while its dialog is open.
QCoro::Task<> chooseAndSearch(IImageFileChooser* chooser, PhotoSearchController* controller)
{
    const std::optional<QString> path = co_await chooser->chooseImageFile();
    if (path && !path->isEmpty())
        co_await controller->selectImageFile(*path);
}

} // namespace

SearchScreen::SearchScreen(const ScreenContext& context, QWidget* parent)
    : QWidget(parent),
      controller_(context.search),
      chooser_(context.imageFiles),
      body_(new QVBoxLayout),
      source_(new SegmentedChoice({{QStringLiteral("Camera"), QStringLiteral("camera")},
                                   {QStringLiteral("Sample File"), QStringLiteral("file-image")}})),
      breadcrumbs_(new StepBreadcrumbs),
      noModel_(new WarningLine(QStringLiteral("No image model is loaded, so photos cannot be searched. The Dashboard "
                                              "shows how to install one."))),
      offline_(new WarningLine(QString())),
      banner_(new SearchErrorBanner),
      stageCard_(new QFrame),
      stages_(new QStackedLayout(stageCard_)),
      capture_(new CameraPreviewView(context.search)),
      crop_(new CropView(context.search, context.images)),
      searching_(new StageMessage(new Spinner(40), QStringLiteral("Finding your photo..."),
                                  {QStringLiteral("Analyzing the captured image"),
                                   QStringLiteral("Searching photos in your studio library...")})),
      results_(new SearchResultsView(context.search, context.images))
{
    setAcceptDrops(true);
    setAttribute(Qt::WA_StyledBackground);
    setProperty("page", true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new AppHeader(QStringLiteral("Find Photo"),
                                    QStringLiteral("Search archives using customer printed photo capture"), {source_}));
    column->addLayout(body_, 1);
    body_->setSpacing(12);
    body_->addWidget(breadcrumbs_);
    body_->addWidget(noModel_);
    body_->addWidget(offline_);
    body_->addWidget(banner_);
    stageCard_->setProperty("card", true);
    body_->addWidget(stageCard_, 1);
    // A stage lays itself out by its own width: the hidden ones must not hold the screen wide.
    for (QWidget* stage : std::initializer_list<QWidget*>{capture_, crop_, searching_, results_}) {
        stage->setMinimumWidth(1);
        stages_->addWidget(stage);
    }

    connectControls(context);
    arrangement_ = new CompactArrangement(*this, kCompactBelow, [this](bool compact) { arrange(compact); });
    arrange(false);
    refresh();
    cameraLease_ = std::make_unique<CameraLease>(controller_, *this);
    // After the first frame is drawn. The camera lease opens the camera then.
    runAfterFirstShow(*this, [this] {
        // Drives may have come or gone since the last count.
        startDetached(controller_.readiness().refresh());
        // The screen's keys (Ctrl+O, the stages' own) work although the click that opened it
        // left the focus on the navigation.
        if (!isAncestorOf(QApplication::focusWidget()))
            setFocus(Qt::OtherFocusReason);
    });
}

SearchScreen::~SearchScreen() = default;

void SearchScreen::connectControls(const ScreenContext& context)
{
    connect(source_, &SegmentedChoice::selected, this, [this](int index) {
        controller_.setMode(index == 0 ? SearchMode::camera : SearchMode::file);
    });
    connect(banner_, &SearchErrorBanner::resetClicked, this, [this] { controller_.backToCapture(); });
    connect(banner_, &SearchErrorBanner::dismissClicked, this, [this] { controller_.dismissError(); });
    connect(banner_, &SearchErrorBanner::libraryClicked, this, [&navigation = context.navigation] {
        navigation.navigateTo(AppView::library);
    });
    connect(capture_, &CameraPreviewView::fileRequested, this, &SearchScreen::pickFile);
    connect(results_, &SearchResultsView::detailRequested, this,
            [this, &images = context.images](const SearchResult& result) {
                PhotoDetailDialog::showOver(this, controller_, images, result);
            });
    connect(results_, &SearchResultsView::pathCopied, this, [&snackBar = context.snackBar] {
        snackBar.showMessage(QStringLiteral("File path copied to clipboard"), std::chrono::seconds(4));
    });
    // Wherever the focus is in the window, not only inside the screen: a click on a card that is
    // then replaced leaves it nowhere.
    auto* open = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_O), this);
    open->setContext(Qt::WindowShortcut);
    connect(open, &QShortcut::activated, this, &SearchScreen::pickFile);
    const auto refreshGuarded = [this] { ErrorBoundary::guard(this, [this] { refresh(); }); };
    connect(&controller_, &PhotoSearchController::changed, this, refreshGuarded);
    // The model is loaded after the window opens.
    connect(&context.health, &HealthController::changed, this, refreshGuarded);
}

QWidget* SearchScreen::currentStage() const
{
    return stages_->currentWidget();
}

void SearchScreen::pickFile()
{
    startDetached(chooseAndSearch(&chooser_, &controller_));
}

void SearchScreen::takeFile(const QString& path)
{
    startDetached(controller_.selectDroppedFile(path));
}

void SearchScreen::refresh()
{
    source_->setSelectedIndex(controller_.mode() == SearchMode::camera ? 0 : 1);
    breadcrumbs_->setStep(controller_.step());
    const auto& message = controller_.errorMessage();
    banner_->setMessage(message.value_or(QString()), message == emptyLibraryMessage());
    banner_->setVisible(message.has_value());
    noModel_->setVisible(!controller_.readiness().isModelLoaded());
    offline_->setText(controller_.readiness().unavailableWarning());
    offline_->setVisible(!offline_->text().isEmpty());
    switch (controller_.step()) {
    case SearchStep::capture:
        capture_->refresh();
        stages_->setCurrentWidget(capture_);
        break;
    case SearchStep::crop:
        crop_->refresh();
        stages_->setCurrentWidget(crop_);
        break;
    case SearchStep::searching:
        stages_->setCurrentWidget(searching_);
        break;
    case SearchStep::results:
        results_->refresh();
        stages_->setCurrentWidget(results_);
        break;
    }
    // The camera's frames flow only while the capture stage is up.
    if (controller_.step() != SearchStep::capture)
        capture_->stopPreview();
}

bool SearchScreen::isCompact() const
{
    return arrangement_->isCompact();
}

void SearchScreen::arrange(bool compact)
{
    const int margin = compact ? kStageMarginCompact : kStageMargin;
    body_->setContentsMargins(margin, margin, margin, margin);
    stages_->setContentsMargins(0, 0, 0, 0);
    stageCard_->setContentsMargins(margin, margin, margin, margin);
    capture_->setCompact(compact);
}

void SearchScreen::dragEnterEvent(QDragEnterEvent* event)
{
    if (!droppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void SearchScreen::dropEvent(QDropEvent* event)
{
    const QString path = droppedFile(event->mimeData());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    takeFile(path);
}

} // namespace kavren
