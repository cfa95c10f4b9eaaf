#include "presentation/screens/library/pagination_bar.h"

#include "application/library/library_controller.h"
#include "core/theme/theme_icon.h"
#include "presentation/widgets/compact_arrangement.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include <algorithm>

namespace kavren {

namespace {
QToolButton* pageButton(const QString& icon, const QString& label, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(themeIcon(icon));
    button->setToolTip(label);
    button->setAccessibleName(label);
    button->setProperty("iconButton", true);
    return button;
}
} // namespace

PaginationBar::PaginationBar(QWidget* parent) : QFrame(parent)
{
    range_ = new QLabel(this);
    range_->setProperty("secondaryText", true);
    page_ = new QLabel(this);
    previous_ = pageButton(QStringLiteral("chevron-left"), QStringLiteral("Previous page"), this);
    next_ = pageButton(QStringLiteral("chevron-right"), QStringLiteral("Next page"), this);
    connect(previous_, &QToolButton::clicked, this, &PaginationBar::previousClicked);
    connect(next_, &QToolButton::clicked, this, &PaginationBar::nextClicked);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 8, 4, 4);
    row->addWidget(range_, 1);
    row->addWidget(previous_);
    row->addWidget(page_);
    row->addWidget(next_);
    arrangement_ = new CompactArrangement(*this, kShortBelow, [this](bool shortForm) { updateRange(shortForm); });
}

void PaginationBar::showPage(int currentPage, int totalPages, int photoCount, bool loading)
{
    first_ = (currentPage - 1) * LibraryController::pageSize + 1;
    last_ = std::min(photoCount, currentPage * LibraryController::pageSize);
    count_ = photoCount;
    updateRange(arrangement_->isCompact());
    page_->setText(QStringLiteral("%1/%2").arg(currentPage).arg(totalPages));
    previous_->setEnabled(currentPage >= 2 && !loading);
    next_->setEnabled(currentPage < totalPages && !loading);
}

void PaginationBar::updateRange(bool shortForm)
{
    const QString range = QStringLiteral("%1\u2013%2 of %3").arg(first_).arg(last_).arg(count_);
    range_->setText(shortForm ? range : QStringLiteral("Showing %1 photos").arg(range));
}

QString PaginationBar::rangeText() const
{
    return range_->text();
}

QString PaginationBar::pageText() const
{
    return page_->text();
}

} // namespace kavren
