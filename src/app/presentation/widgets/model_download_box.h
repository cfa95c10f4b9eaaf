#pragma once

#include <QWidget>

class QBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;

namespace kavren {

class ModelDownloadController;

// The image model's download where the studio meets the missing model: the button that starts it
// (with the size), then the bytes, the speed and the time left with Pause and Cancel, a failure's
// reason, and at the end either the loaded model or the offer to restart. Follows its controller.
class ModelDownloadBox : public QWidget {
    Q_OBJECT
public:
    // Below this width of its own the buttons stand one above the other.
    static constexpr int kButtonsSideBySideFrom = 480;

    explicit ModelDownloadBox(ModelDownloadController& download, QWidget* parent = nullptr);

    QString statusText() const;
    QString failureText() const;
    QPushButton* downloadButton() const { return download_; }
    QPushButton* pauseButton() const { return pause_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* restartButton() const { return restart_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();

    ModelDownloadController& controller_;
    QPushButton* download_;
    QPushButton* pause_;
    QPushButton* cancel_;
    QPushButton* restart_;
    QProgressBar* bar_;
    QLabel* status_;
    QLabel* failure_;
    QLabel* origin_;
    QBoxLayout* buttons_;
};

} // namespace kavren
