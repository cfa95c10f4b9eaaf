#pragma once

#include <QFrame>
#include <QString>

#include <optional>

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace kavren {

class ElidedLabel;
class LibraryController;
class ProgressLine;

// The progress of the library indexer while it runs, with pause, resume and cancel; shown by the home
// and the library screens. It follows the library controller by itself and hides while no run is
// active. Its controls sit at the right of the status lines from 650 wide, else on a row under them.
class IndexingBanner : public QFrame {
    Q_OBJECT
public:
    static constexpr int kControlsBesideFrom = 650;

    struct State {
        bool running = false;
        bool paused = false;
        double percent = 0; // share from 0 to 1
        std::optional<QString> currentFileName;
    };

    explicit IndexingBanner(LibraryController& library, QWidget* parent = nullptr);

    // Shows a state; the banner calls it with the controller's on every notification.
    void showState(const State& state);
    // Places the controls as the caller's layout decides; from then on the banner's own width plays no part.
    void setControlsBeside(bool beside);

    QString statusText() const;
    QString detailText() const;
    bool showsPausedBadge() const;
    bool controlsBeside() const { return controlsBeside_; }
    const ProgressLine& progressLine() const { return *progress_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void arrange(bool beside);

    LibraryController& library_;
    State state_;
    QStackedWidget* indicator_;
    ElidedLabel* status_;
    QLabel* pausedBadge_;
    ElidedLabel* detail_;
    QPushButton* pauseResume_;
    QToolButton* cancel_;
    QWidget* controls_;
    QHBoxLayout* topRow_;
    QHBoxLayout* belowRow_;
    ProgressLine* progress_;
    bool controlsBeside_ = true;
    bool arrangedByOwnWidth_ = true;
};

} // namespace kavren
