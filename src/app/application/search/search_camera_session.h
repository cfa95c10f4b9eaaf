#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>

#include <optional>

namespace kavren {

class ICameraService;

// The search's camera: the cameras listed, the one chosen, whether it is opening and why it last
// failed. It is open only while a screen shows its picture, so that its light goes off and other
// programs may use it otherwise.
class SearchCameraSession : public QObject {
    Q_OBJECT
public:
    explicit SearchCameraSession(ICameraService& service, QObject* parent = nullptr);

    ICameraService& service() const { return service_; }
    const QStringList& names() const { return names_; }
    int selectedIndex() const { return selectedIndex_; }
    bool isInitializing() const;
    // Neither open nor opening.
    bool isIdle() const;
    // Why the last opening or switch of a listed camera failed (busy, unplugged); none after a success.
    const std::optional<QString>& failure() const { return failure_; }

    // Lists the cameras and opens the chosen one. Hidden meanwhile, it is released once open.
    QCoro::Task<> open();
    // Opens another listed camera; a failure is kept in failure() and thrown to the caller too.
    QCoro::Task<> switchTo(int index);
    // Whether a screen shows the camera's picture now. Hidden, the camera is released (once an
    // opening under way has ended). Returns whether it has just been shown and is idle, so that
    // the caller opens it if it wants it.
    bool setShown(bool shown);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> release();

    ICameraService& service_;
    QStringList names_;
    int selectedIndex_ = 0;
    bool isStarting_ = false;
    std::optional<QString> failure_;
    bool shown_ = false;
    bool releaseAfterStart_ = false; // hidden while the camera was opening
};

} // namespace kavren
