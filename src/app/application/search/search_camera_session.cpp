#include "application/search/search_camera_session.h"

#include "core/errors/error.h"
#include "core/errors/user_message.h"
#include "core/logging/app_logger.h"
#include "core/utils/detached_task.h"
#include "domain/services/i_camera_service.h"

#include <QPointer>

#include <utility>

namespace kavren {

namespace {
const QString kTag = QStringLiteral("Search");
} // namespace

SearchCameraSession::SearchCameraSession(ICameraService& service, QObject* parent)
    : QObject(parent), service_(service)
{
}

bool SearchCameraSession::isInitializing() const
{
    return isStarting_ || service_.isInitializing();
}

bool SearchCameraSession::isIdle() const
{
    return !service_.isInitialized() && !isInitializing();
}

QCoro::Task<> SearchCameraSession::open()
{
    isStarting_ = true;
    failure_.reset();
    Q_EMIT changed();
    names_ = co_await service_.getAvailableCameras();
    if (names_.isEmpty()) {
        AppLogger::info(QStringLiteral("No webcam detected on system"), kTag);
    } else {
        try {
            co_await service_.initializeCamera(selectedIndex_);
        } catch (...) {
            AppLogger::warning(QStringLiteral("Camera initialization failed: ") + errorText(std::current_exception()), kTag);
            failure_ = userMessage(std::current_exception());
        }
    }
    if (std::exchange(releaseAfterStart_, false))
        co_await service_.disposeCamera();
    isStarting_ = false;
    Q_EMIT changed();
}

QCoro::Task<> SearchCameraSession::switchTo(int index)
{
    if (index < 0 || index >= names_.size())
        co_return;
    selectedIndex_ = index;
    failure_.reset();
    try {
        co_await service_.initializeCamera(index);
    } catch (...) {
        // Shown by the capture step; the caller still hears of it.
        failure_ = userMessage(std::current_exception());
        Q_EMIT changed();
        throw;
    }
    Q_EMIT changed();
}

bool SearchCameraSession::setShown(bool shown)
{
    if (shown == shown_)
        return false;
    shown_ = shown;
    releaseAfterStart_ = !shown && isInitializing();
    if (!shown && !releaseAfterStart_ && service_.activeCamera())
        startDetached(release());
    return shown && isIdle();
}

QCoro::Task<> SearchCameraSession::release()
{
    // Started without waiting, so it may end after its session (in tests that drop it).
    const QPointer<SearchCameraSession> self(this);
    co_await service_.disposeCamera();
    if (self)
        Q_EMIT self->changed();
}

} // namespace kavren
