#pragma once

#include <QFrame>
#include <QTimer>

#include <chrono>

class QLabel;

namespace kavren {

// A short message floating at the bottom centre of its host widget, above everything in it, hidden
// again after its duration. A new message replaces the one shown.
class SnackBar : public QFrame {
    Q_OBJECT
public:
    // Floats over `host` and follows its size.
    explicit SnackBar(QWidget* host);

    void showMessage(const QString& text, std::chrono::milliseconds duration = std::chrono::milliseconds(4000));
    QString text() const;
    bool isShowing() const { return isVisible(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QLabel* label_;
    QTimer hideTimer_;
};

} // namespace kavren
