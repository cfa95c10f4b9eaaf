#pragma once

#include <QFrame>

#include <vector>

class QBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kavren {

class FailedPhotoRow;
class HealthController;

// The card of the photos whose processing failed, with "Retry All Failed" and a "Retry" per photo.
// Rows are made as the list grows and reused afterwards, never rebuilt on a refresh.
class FailedPhotosCard : public QFrame {
    Q_OBJECT
public:
    explicit FailedPhotosCard(HealthController& controller, QWidget* parent = nullptr);

    // Shows the controller's failed photos; the card hides itself when there are none.
    void refresh();
    // Compact: the title above a full-width "Retry All Failed".
    void setCompact(bool compact);

    QLabel* title() const { return title_; }
    QPushButton* retryAllButton() const { return retryAll_; }
    // The rows in use, in list order.
    std::vector<FailedPhotoRow*> visibleRows() const;

private:
    HealthController& controller_;
    QLabel* title_;
    QPushButton* retryAll_;
    QBoxLayout* header_;
    QVBoxLayout* list_;
    std::vector<FailedPhotoRow*> rows_;
};

} // namespace kavren
