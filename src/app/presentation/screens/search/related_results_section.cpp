#include "presentation/screens/search/related_results_section.h"

#include "presentation/screens/search/result_grid.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kavren {

namespace {
constexpr ResultGrid::Metrics kWideTiles{220, 12, 0.8};
constexpr ResultGrid::Metrics kCompactTiles{200, 10, 0.74};
} // namespace

RelatedResultsSection::RelatedResultsSection(PhotoSearchController& controller, ImageLoader& images,
                                             QWidget* parent)
    : QWidget(parent), controller_(controller), images_(images), title_(new QLabel(this)), grid_(new ResultGrid(this))
{
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(10);
    column->addWidget(title_);
    column->addWidget(grid_);
    grid_->setMetrics(kWideTiles);
    hide();
}

void RelatedResultsSection::setResults(const QString& title, const std::vector<SearchResult>& results,
                                       SearchResultCard::Role role)
{
    title_->setText(title);
    std::vector<QWidget*> cards;
    for (const SearchResult& result : results) {
        auto* card = new SearchResultCard(result, controller_, images_, role);
        connect(card, &SearchResultCard::detailRequested, this, &RelatedResultsSection::detailRequested);
        connect(card, &SearchResultCard::pathCopied, this, &RelatedResultsSection::pathCopied);
        cards.push_back(card);
    }
    grid_->setTiles(cards);
    setVisible(!results.empty());
}

void RelatedResultsSection::setCompact(bool compact)
{
    grid_->setMetrics(compact ? kCompactTiles : kWideTiles);
}

QString RelatedResultsSection::title() const
{
    return title_->text();
}

} // namespace kavren
