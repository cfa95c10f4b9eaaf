#pragma once

#include <QWidget>

class QPushButton;
class QStackedLayout;

namespace kavren {

class LiveCameraView;
class PhotoSearchController;
class StageMessage;

// The capture stage: the file view in file mode, the connecting view while the camera starts, the
// live view when a camera is open, the failure view when a listed camera could not be opened (busy,
// unplugged), and the no-camera view otherwise.
class CameraPreviewView : public QWidget {
    Q_OBJECT
public:
    enum class View { file, connecting, live, noCamera, cameraFailed };

    explicit CameraPreviewView(PhotoSearchController& controller, QWidget* parent = nullptr);

    void refresh();
    // Stops the camera's frames while another stage is shown.
    void stopPreview();
    void setCompact(bool compact);
    View view() const;

    LiveCameraView* liveView() const { return live_; }
    QPushButton* browseButton() const { return browse_; }
    QPushButton* retryButton() const { return retry_; }
    QPushButton* selectFileButton() const { return selectFile_; }
    QPushButton* failedRetryButton() const { return failedRetry_; }
    // The failure view's explanation.
    QString failureText() const;

Q_SIGNALS:
    // The user asked for the file dialog.
    void fileRequested();

private:
    PhotoSearchController& controller_;
    QStackedLayout* views_;
    QPushButton* browse_;
    QPushButton* retry_;
    QPushButton* selectFile_;
    QPushButton* failedRetry_;
    QPushButton* failedSelectFile_;
    StageMessage* file_;
    StageMessage* connecting_;
    LiveCameraView* live_;
    StageMessage* noCamera_;
    StageMessage* cameraFailed_;
};

} // namespace kavren
