#include "presentation/screens/health/failed_photos_card.h"

#include "application/health/health_controller.h"
#include "core/theme/theme_icon.h"
#include "core/utils/detached_task.h"
#include "presentation/screens/health/failed_photo_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavren {

namespace {

constexpr int kAlertIconSize = 20;

} // namespace

FailedPhotosCard::FailedPhotosCard(HealthController& controller, QWidget* parent)
    : QFrame(parent), controller_(controller)
{
    setProperty("card", true);
    auto* alert = new QLabel(this);
    alert->setPixmap(themeIcon(QStringLiteral("circle-alert")).pixmap(kAlertIconSize, kAlertIconSize));
    title_ = new QLabel(this);
    title_->setProperty("textStyle", QStringLiteral("sectionTitle"));
    retryAll_ = new QPushButton(QStringLiteral("Retry All Failed"), this);
    retryAll_->setProperty("primary", true);
    retryAll_->setAccessibleName(retryAll_->text());
    retryAll_->setIcon(themeIcon(QStringLiteral("refresh-cw"), ColorRole::onPrimary));

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(alert);
    titleRow->addWidget(title_, 1);
    header_ = new QBoxLayout(QBoxLayout::LeftToRight);
    header_->setSpacing(10);
    header_->addLayout(titleRow, 1);
    header_->addWidget(retryAll_);
    list_ = new QVBoxLayout;
    list_->setSpacing(10);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(14);
    column->addLayout(header_);
    column->addLayout(list_);

    connect(retryAll_, &QPushButton::clicked, this, [this] { startDetached(controller_.retryAllFailed()); });
    refresh();
}

void FailedPhotosCard::refresh()
{
    const std::vector<Photo>& photos = controller_.failedPhotos();
    setVisible(!photos.empty());
    title_->setText(QStringLiteral("Failed Photos (%1)").arg(photos.size()));
    while (rows_.size() < photos.size()) {
        rows_.push_back(new FailedPhotoRow([this](qint64 id) { startDetached(controller_.retrySinglePhoto(id)); }, this));
        list_->addWidget(rows_.back());
    }
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (i < photos.size())
            rows_[i]->showPhoto(photos[i], i == 0);
        rows_[i]->setVisible(i < photos.size());
    }
}

void FailedPhotosCard::setCompact(bool compact)
{
    header_->setDirection(compact ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

std::vector<FailedPhotoRow*> FailedPhotosCard::visibleRows() const
{
    const std::size_t shown = std::min(rows_.size(), controller_.failedPhotos().size());
    return {rows_.begin(), rows_.begin() + std::ptrdiff_t(shown)};
}

} // namespace kavren
