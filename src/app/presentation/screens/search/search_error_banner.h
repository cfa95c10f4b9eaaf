#pragma once

#include <QFrame>

class QLabel;
class QPushButton;
class QToolButton;

namespace kavren {

// The controller's message above the stage, with "Reset" to start the search again, a button that
// hides the message and keeps the search as it is, and, when the message asks for it, the way to the
// photo library.
class SearchErrorBanner : public QFrame {
    Q_OBJECT
public:
    explicit SearchErrorBanner(QWidget* parent = nullptr);

    void setMessage(const QString& message, bool offersLibrary = false);
    QString message() const;
    QPushButton* resetButton() const { return reset_; }
    QPushButton* libraryButton() const { return library_; }
    QToolButton* dismissButton() const { return dismiss_; }

Q_SIGNALS:
    void resetClicked();
    void libraryClicked();
    void dismissClicked();

private:
    QLabel* text_;
    QPushButton* library_;
    QPushButton* reset_;
    QToolButton* dismiss_;
};

} // namespace kavren
