#include "presentation/screens/search/camera_lease.h"

#include "application/search/search_controller.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace kavren {

CameraLease::CameraLease(PhotoSearchController& controller, QWidget& screen)
    : controller_(controller), screen_(screen)
{
    screen_.installEventFilter(this);
    connect(&controller_, &PhotoSearchController::changed, this, &CameraLease::update);
}

CameraLease::~CameraLease()
{
    // Releasing notifies the controller's listeners at once; this lease is no longer one of them.
    disconnect(&controller_, nullptr, this, nullptr);
    if (shown_)
        controller_.setCameraShown(false);
}

bool CameraLease::pictureVisible() const
{
    return screen_.isVisible() && !screen_.window()->isMinimized() && controller_.step() == SearchStep::capture &&
           controller_.mode() == SearchMode::camera;
}

void CameraLease::update()
{
    // Only this screen's own changes are told: a screen being replaced, hidden already, must not
    // undo what its successor reported.
    const bool visible = pictureVisible();
    if (visible == shown_)
        return;
    shown_ = visible;
    controller_.setCameraShown(visible);
}

void CameraLease::watchWindow()
{
    QWidget* window = screen_.window();
    if (window == window_ || window == &screen_)
        return;
    if (window_)
        window_->removeEventFilter(this);
    window_ = window;
    window_->installEventFilter(this);
}

bool CameraLease::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
        if (watched == &screen_) {
            watchWindow();
            // After the first frame: the screen appears at once, the camera follows.
            QTimer::singleShot(0, this, &CameraLease::update);
        }
        break;
    case QEvent::Hide:
    case QEvent::WindowStateChange:
        update();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kavren
