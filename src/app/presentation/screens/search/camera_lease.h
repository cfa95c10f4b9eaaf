#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace kavren {

class PhotoSearchController;

// Tells the search controller whether the camera's picture can be seen: the screen is shown, its
// window is not minimised, the step is capture and the source is the camera. The controller releases
// the camera whenever it cannot (its light goes off) and opens it again when it can. Owned by the
// screen and destroyed before the screen's widgets, which hear the release.
class CameraLease : public QObject {
    Q_OBJECT
public:
    CameraLease(PhotoSearchController& controller, QWidget& screen);
    ~CameraLease() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool pictureVisible() const;
    void update();
    void watchWindow();

    PhotoSearchController& controller_;
    QWidget& screen_;
    QPointer<QWidget> window_; // the top-level window whose minimising is watched
    bool shown_ = false;       // what this lease told the controller last
};

} // namespace kavren
