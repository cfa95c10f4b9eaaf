#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

namespace kavren {

// The controller's message above the stage, with "Reset" to start the search again.
class SearchErrorBanner : public QFrame {
    Q_OBJECT
public:
    explicit SearchErrorBanner(QWidget* parent = nullptr);

    void setMessage(const QString& message);
    QString message() const;
    QPushButton* resetButton() const { return reset_; }

Q_SIGNALS:
    void resetClicked();

private:
    QLabel* text_;
    QPushButton* reset_;
};

} // namespace kavren
