#pragma once

#include <QTimer>
#include <QWidget>

#include <chrono>

class QLabel;

namespace kavren {

class ProgressLine;

// A small window with the brand mark, "Checking your library…" and the progress of start-up, shown
// only when start-up takes longer than half a second, until the main window appears. Closing it
// ends the program like closing the main window.
class StartupWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kShowAfter{500};

    StartupWindow();

    // Shows itself after kShowAfter unless finish() came first.
    void arm();
    // The step begun (its name, the steps done before it, all steps).
    void setProgress(const QString& step, int done, int total);
    // Start-up is over: hides for good.
    void finish();

    QString stepText() const;
    double share() const;

Q_SIGNALS:
    // The user closed the window before start-up was over.
    void closedEarly();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* step_;
    ProgressLine* progress_;
    QTimer showTimer_;
    bool finished_ = false;
};

} // namespace kavren
