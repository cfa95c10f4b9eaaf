#include "presentation/screens/health/status_breakdown_card.h"

#include "domain/entities/index_health_report.h"
#include "presentation/screens/health/status_dot.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kavren {

StatusBreakdownCard::StatusBreakdownCard(QWidget* parent) : QFrame(parent)
{
    setProperty("card", true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(10);
    auto* title = new QLabel(QStringLiteral("Photo Status Breakdown"), this);
    title->setProperty("textStyle", QStringLiteral("sectionTitle"));
    column->addWidget(title);

    const std::array<QString, 5> labels = {
        QStringLiteral("Indexed (Ready for search)"),
        QStringLiteral("Queued (Pending background index)"),
        QStringLiteral("Failed (Encountered error)"),
        QStringLiteral("Deleted (Removed from disk)"),
        QStringLiteral("Unavailable (Drive disconnected)"),
    };
    for (int i = 0; i < int(labels.size()); ++i) {
        if (i > 0) {
            auto* divider = new QFrame(this);
            divider->setProperty("divider", true);
            column->addWidget(divider);
        }
        auto* label = new QLabel(labels[i], this);
        label->setWordWrap(true);
        counts_[i] = new QLabel(QStringLiteral("0"), this);
        counts_[i]->setAccessibleName(labels[i]);
        QFont bold = counts_[i]->font();
        bold.setBold(true);
        counts_[i]->setFont(bold);
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        row->addWidget(new StatusDot(i, this));
        row->addWidget(label, 1);
        row->addWidget(counts_[i]);
        column->addLayout(row);
    }
    column->addStretch(1);
}

void StatusBreakdownCard::showReport(const IndexHealthReport& report)
{
    const std::array<int, 5> values = {report.indexedCount, report.queuedCount, report.failedCount,
                                       report.deletedCount, report.unavailableCount};
    for (int i = 0; i < int(values.size()); ++i)
        counts_[i]->setText(QString::number(values[i]));
}

} // namespace kavren
