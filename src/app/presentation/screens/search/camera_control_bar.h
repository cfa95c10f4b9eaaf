#pragma once

#include <QFrame>

class QComboBox;
class QPushButton;
class QToolButton;

namespace kavren {

// The dark pill under the live picture: the camera chooser (only with more than one camera), the
// capture button and the file button. None of them is ever disabled.
class CameraControlBar : public QFrame {
    Q_OBJECT
public:
    explicit CameraControlBar(QWidget* parent = nullptr);

    // Names in the controller's order; the chooser shows only for two or more.
    void setCameras(const QStringList& names, int selectedIndex);
    void setCompact(bool compact);

    QComboBox* cameraChooser() const { return chooser_; }
    QPushButton* captureButton() const { return capture_; }
    QToolButton* fileButton() const { return file_; }

Q_SIGNALS:
    void cameraChosen(int index);
    void captureClicked();
    void fileClicked();

private:
    QComboBox* chooser_;
    QPushButton* capture_;
    QToolButton* file_;
    QStringList names_;
};

} // namespace kavren
