#include "presentation/screens/search/camera_preview_view.h"

#include "application/search/search_controller.h"
#include "core/theme/theme_icon.h"
#include "core/utils/detached_task.h"
#include "domain/services/i_camera_service.h"
#include "presentation/screens/search/camera_control_bar.h"
#include "presentation/screens/search/live_camera_view.h"
#include "presentation/screens/search/stage_message.h"
#include "presentation/widgets/icon_badge.h"
#include "presentation/widgets/spinner.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>

#include <algorithm>

namespace kavren {

namespace {

QPushButton* button(const QString& text, const QString& icon, bool primary)
{
    auto* result = new QPushButton(themeIcon(icon, primary ? ColorRole::onPrimary : ColorRole::primary), text);
    if (primary)
        result->setProperty("primary", true);
    result->setCursor(Qt::PointingHandCursor);
    return result;
}

// The failure is shown by the failure view; it needs no other report.
QCoro::Task<> switchCameraShowingFailure(SearchCameraSession* camera, int index)
{
    try {
        co_await camera->switchTo(index);
    } catch (...) {
    }
}

} // namespace

CameraPreviewView::CameraPreviewView(PhotoSearchController& controller, QWidget* parent)
    : QWidget(parent),
      controller_(controller),
      views_(new QStackedLayout(this)),
      browse_(button(QStringLiteral("Browse Photo Files..."), QStringLiteral("folder"), true)),
      retry_(button(QStringLiteral("Retry Camera"), QStringLiteral("refresh-cw"), false)),
      selectFile_(button(QStringLiteral("Select Query Photo File"), QStringLiteral("folder"), true)),
      failedRetry_(button(QStringLiteral("Retry Camera"), QStringLiteral("refresh-cw"), false)),
      failedSelectFile_(button(QStringLiteral("Select Query Photo File"), QStringLiteral("folder"), true))
{
    file_ = new StageMessage(new IconBadge(QStringLiteral("image"), ColorRole::primary, 72, IconBadge::Shape::circle),
                             QStringLiteral("Search Using a Photo File"),
                             {QStringLiteral("Choose an image captured with a mobile phone or flatbed scanner to search "
                                             "against your indexed archive.")},
                             {browse_}, this);
    connecting_ = new StageMessage(new Spinner(36), QStringLiteral("Connecting to Camera..."),
                                   {QStringLiteral("Starting webcam video stream for photo capture...")}, {}, this);
    live_ = new LiveCameraView(this);
    auto* noCameraIcon = new QLabel;
    noCameraIcon->setPixmap(themeIcon(QStringLiteral("video"), ColorRole::secondaryText).pixmap(64, 64));
    noCamera_ = new StageMessage(noCameraIcon, QStringLiteral("No Camera Hardware Connected"),
                                 {QStringLiteral("Connect a USB webcam or choose a query photo file directly from your "
                                                 "computer.")},
                                 {retry_, selectFile_}, this);
    auto* failedIcon = new QLabel;
    failedIcon->setPixmap(themeIcon(QStringLiteral("video-off"), ColorRole::secondaryText).pixmap(64, 64));
    cameraFailed_ = new StageMessage(failedIcon, QStringLiteral("Camera Unavailable"),
                                     {QString(), QStringLiteral("It may be in use by another program. Close it there "
                                                                "and retry, or choose a query photo file.")},
                                     {failedRetry_, failedSelectFile_}, this);
    // The hidden views must not hold the stage wide; the order is View's.
    for (QWidget* view : std::initializer_list<QWidget*>{file_, connecting_, live_, noCamera_, cameraFailed_}) {
        view->setMinimumWidth(1);
        views_->addWidget(view);
    }

    connect(browse_, &QPushButton::clicked, this, &CameraPreviewView::fileRequested);
    connect(selectFile_, &QPushButton::clicked, this, &CameraPreviewView::fileRequested);
    connect(live_->controlBar(), &CameraControlBar::fileClicked, this, &CameraPreviewView::fileRequested);
    connect(failedSelectFile_, &QPushButton::clicked, this, &CameraPreviewView::fileRequested);
    for (QPushButton* retry : {retry_, failedRetry_})
        connect(retry, &QPushButton::clicked, this, [this] { startDetached(controller_.initCamera()); });
    connect(live_, &LiveCameraView::captureRequested, this, [this] { startDetached(controller_.captureFromCamera()); });
    connect(live_->controlBar(), &CameraControlBar::cameraChosen, this,
            [this](int index) { startDetached(switchCameraShowingFailure(&controller_.camera(), index)); });
}

CameraPreviewView::View CameraPreviewView::view() const
{
    return static_cast<View>(views_->currentIndex());
}

void CameraPreviewView::refresh()
{
    const SearchCameraSession& session = controller_.camera();
    ICameraService& camera = session.service();
    View next = View::noCamera;
    if (controller_.mode() == SearchMode::file)
        next = View::file;
    else if (session.isInitializing())
        next = View::connecting;
    else if (camera.isInitialized())
        next = View::live;
    else if (const auto& failure = session.failure(); failure && !session.names().isEmpty()) {
        next = View::cameraFailed;
        const int index = std::clamp(session.selectedIndex(), 0, int(session.names().size()) - 1);
        cameraFailed_->setLine(0, QStringLiteral("The camera \"%1\" could not be started: %2")
                                      .arg(session.names().at(index), *failure));
    }

    // Frames flow only while the live view is up.
    live_->showCamera(next == View::live ? camera.activeCamera() : nullptr);
    live_->controlBar()->setCameras(session.names(), session.selectedIndex());
    const bool entering = next != view();
    views_->setCurrentIndex(static_cast<int>(next));
    if (next == View::live && entering)
        live_->setFocus(Qt::OtherFocusReason);
}

QString CameraPreviewView::failureText() const
{
    return cameraFailed_->line(0);
}

void CameraPreviewView::stopPreview()
{
    live_->showCamera(nullptr);
}

void CameraPreviewView::setCompact(bool compact)
{
    live_->setCompact(compact);
}

} // namespace kavren
