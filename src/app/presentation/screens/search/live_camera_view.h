#pragma once

#include <QWidget>

#include <memory>

namespace kavren {

class CameraControlBar;
class CameraFrameView;
class ICameraHandle;

// The open camera's live picture with the framing guide and the control bar. Space and Enter
// capture while it has the keyboard focus; every other key goes on to its parent.
class LiveCameraView : public QWidget {
    Q_OBJECT
public:
    explicit LiveCameraView(QWidget* parent = nullptr);
    ~LiveCameraView() override;

    // Sends the camera's frames here; an empty handle stops them. Attaching the same camera again
    // does nothing.
    void showCamera(const std::shared_ptr<ICameraHandle>& camera);
    void setCompact(bool compact);

    CameraFrameView* frameView() const { return frames_; }
    CameraControlBar* controlBar() const { return bar_; }

Q_SIGNALS:
    void captureRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeControlBar();

    CameraFrameView* frames_;
    CameraControlBar* bar_;
    std::weak_ptr<ICameraHandle> camera_;
    bool compact_ = false;
};

} // namespace kavren
