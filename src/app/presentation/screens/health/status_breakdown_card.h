#pragma once

#include <QFrame>

#include <array>

class QLabel;

namespace kavren {

struct IndexHealthReport;

// The card "Photo Status Breakdown": indexed, queued, failed, deleted and unavailable counts, one
// row each.
class StatusBreakdownCard : public QFrame {
    Q_OBJECT
public:
    explicit StatusBreakdownCard(QWidget* parent = nullptr);

    void showReport(const IndexHealthReport& report);
    QLabel* count(int row) const { return counts_.at(row); }

private:
    std::array<QLabel*, 5> counts_;
};

} // namespace kavren
