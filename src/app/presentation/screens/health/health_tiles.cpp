#include "presentation/screens/health/health_tiles.h"

#include "domain/entities/index_health_report.h"
#include "presentation/screens/health/health_texts.h"
#include "presentation/widgets/stat_card.h"

#include <QGridLayout>

namespace kavren {

HealthTiles::HealthTiles(QWidget* parent) : QWidget(parent), grid_(new QGridLayout(this))
{
    const IndexHealthReport empty;
    tiles_ = {
        new StatCard(QStringLiteral("Index Health"), HealthTexts::healthValue(empty), HealthTexts::healthCaption(empty),
                     QStringLiteral("shield-check"), ColorRole::primary, {}, this),
        new StatCard(QStringLiteral("Storage Footprint"), empty.formattedTotalStorage(),
                     HealthTexts::storageCaption(empty), QStringLiteral("database"), ColorRole::primary, {}, this),
        new StatCard(QStringLiteral("Filesystem Watcher"), HealthTexts::watcherValue(empty),
                     HealthTexts::watcherCaption(empty), QStringLiteral("eye"), ColorRole::primary, {}, this),
        new StatCard(QStringLiteral("Last Indexed"), HealthTexts::lastIndexedTime(empty.lastIndexedAt),
                     HealthTexts::lastIndexedDate(empty.lastIndexedAt), QStringLiteral("clock"), ColorRole::primary, {},
                     this),
    };
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setSpacing(16);
    place();
}

void HealthTiles::showReport(const IndexHealthReport& report)
{
    tiles_[0]->setValue(HealthTexts::healthValue(report));
    tiles_[0]->setSubtitle(HealthTexts::healthCaption(report));
    tiles_[1]->setValue(report.formattedTotalStorage());
    tiles_[1]->setSubtitle(HealthTexts::storageCaption(report));
    tiles_[2]->setValue(HealthTexts::watcherValue(report));
    tiles_[2]->setSubtitle(HealthTexts::watcherCaption(report));
    tiles_[3]->setValue(HealthTexts::lastIndexedTime(report.lastIndexedAt));
    tiles_[3]->setSubtitle(HealthTexts::lastIndexedDate(report.lastIndexedAt));
}

void HealthTiles::arrange(Arrangement arrangement)
{
    if (arrangement == arrangement_)
        return;
    arrangement_ = arrangement;
    place();
}

void HealthTiles::place()
{
    const int columns = arrangement_ == Arrangement::column ? 1 : arrangement_ == Arrangement::twoByTwo ? 2 : 4;
    for (StatCard* tile : tiles_)
        grid_->removeWidget(tile);
    for (int i = 0; i < int(tiles_.size()); ++i)
        grid_->addWidget(tiles_[i], i / columns, i % columns);
    for (int column = 0; column < int(tiles_.size()); ++column)
        grid_->setColumnStretch(column, column < columns ? 1 : 0);
}

} // namespace kavren
