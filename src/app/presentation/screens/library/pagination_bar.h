#pragma once

#include <QFrame>

class QLabel;
class QToolButton;

namespace kavren {

class CompactArrangement;

// The range of photos shown and the page buttons under the library's photo grid. The range reads
// "Showing 1–36 of 90 photos", or "1–36 of 90" when the bar is narrower than 500.
class PaginationBar : public QFrame {
    Q_OBJECT
public:
    static constexpr int kShortBelow = 500;

    explicit PaginationBar(QWidget* parent = nullptr);

    void showPage(int currentPage, int totalPages, int photoCount, bool loading);

    QString rangeText() const;
    QString pageText() const;
    QToolButton* previousButton() const { return previous_; }
    QToolButton* nextButton() const { return next_; }

Q_SIGNALS:
    void previousClicked();
    void nextClicked();

private:
    void updateRange(bool shortForm);

    QLabel* range_;
    QLabel* page_;
    QToolButton* previous_;
    QToolButton* next_;
    int first_ = 0;
    int last_ = 0;
    int count_ = 0;
    CompactArrangement* arrangement_;
};

} // namespace kavren
