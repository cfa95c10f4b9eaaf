#include "presentation/screens/search/search_results_view.h"

#include "application/search/search_controller.h"
#include "core/theme/theme_icon.h"
#include "presentation/screens/search/match_texts.h"
#include "presentation/screens/search/result_grid.h"
#include "presentation/screens/search/search_result_card.h"
#include "presentation/screens/search/stage_message.h"
#include "presentation/widgets/icon_badge.h"
#include "presentation/widgets/scaled_image_loader.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace kavren {

namespace {

constexpr ResultGrid::Metrics kWideGrid{320, 16, 0.82};
constexpr ResultGrid::Metrics kCompactGrid{260, 12, 0.78};

bool sameResults(const std::vector<SearchResult>& a, const std::vector<SearchResult>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const SearchResult& x, const SearchResult& y) {
        return x.filePath == y.filePath && x.confidence == y.confidence && x.thumbnailPath == y.thumbnailPath;
    });
}

} // namespace

QPushButton* SearchResultsView::adjustButton()
{
    auto* button = new QPushButton(themeIcon(QStringLiteral("crop")), QStringLiteral("Adjust Crop"));
    button->setProperty("outlined", true);
    button->setCursor(Qt::PointingHandCursor);
    connect(button, &QPushButton::clicked, this, [this] { controller_.backToCrop(); });
    return button;
}

QPushButton* SearchResultsView::newCaptureButton()
{
    auto* button = new QPushButton(themeIcon(QStringLiteral("refresh-cw"), ColorRole::onPrimary),
                                   QStringLiteral("New Capture"));
    button->setProperty("primary", true);
    button->setCursor(Qt::PointingHandCursor);
    connect(button, &QPushButton::clicked, this, [this] { controller_.backToCapture(); });
    return button;
}

SearchResultsView::SearchResultsView(PhotoSearchController& controller, QWidget* parent)
    : QWidget(parent),
      controller_(controller),
      loader_(new ScaledImageLoader(this)),
      pages_(new QStackedLayout(this)),
      foundIn_(new QLabel),
      adjust_(adjustButton()),
      newCapture_(newCaptureButton()),
      grid_(new ResultGrid)
{
    auto* noMatchIcon = new QLabel;
    noMatchIcon->setPixmap(themeIcon(QStringLiteral("search-x"), ColorRole::secondaryText).pixmap(56, 56));
    noMatch_ = new StageMessage(noMatchIcon, QStringLiteral("No Matching Photographs Found"),
                                {QStringLiteral("Try adjusting the crop boundaries or searching with a clearer image.")},
                                {adjustButton(), newCaptureButton()});

    auto* matches = new QWidget;
    auto* column = new QVBoxLayout(matches);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    auto* panel = new QFrame;
    panel->setProperty("tinted", true);
    header_ = new QGridLayout(panel);
    header_->setContentsMargins(14, 12, 14, 12);
    header_->setHorizontalSpacing(12);
    header_->setVerticalSpacing(10);
    heading_ = new QWidget;
    auto* headingRow = new QHBoxLayout(heading_);
    headingRow->setContentsMargins(0, 0, 0, 0);
    headingRow->setSpacing(12);
    headingRow->addWidget(new IconBadge(QStringLiteral("circle-check"), ColorRole::primary, 40,
                                        IconBadge::Shape::circle));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new QLabel(QStringLiteral("Matched Photograph"));
    title->setProperty("textStyle", "sectionTitle");
    texts->addWidget(title);
    foundIn_->setProperty("secondaryText", true);
    texts->addWidget(foundIn_);
    headingRow->addLayout(texts, 1);
    column->addWidget(panel);

    auto* scroll = new QScrollArea;
    scroll->setAccessibleName(QStringLiteral("Search results"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* gridHolder = new QWidget;
    auto* gridColumn = new QVBoxLayout(gridHolder);
    gridColumn->setContentsMargins(0, 0, 0, 0);
    gridColumn->addWidget(grid_);
    gridColumn->addStretch();
    scroll->setWidget(gridHolder);
    column->addWidget(scroll, 1);

    pages_->addWidget(noMatch_);
    pages_->addWidget(matches);
    arrange(false);
}

bool SearchResultsView::showsNoMatch() const
{
    return pages_->currentWidget() == noMatch_;
}

QString SearchResultsView::foundInText() const
{
    return foundIn_->text();
}

void SearchResultsView::refresh()
{
    const std::vector<SearchResult>& results = controller_.results();
    pages_->setCurrentIndex(results.empty() ? 0 : 1);
    const auto duration = controller_.searchDurationMs();
    foundIn_->setText(duration ? matchtexts::foundIn(*duration) : QString());
    foundIn_->setVisible(duration.has_value());
    if (sameResults(results, shown_))
        return;
    shown_ = results;
    std::vector<QWidget*> cards;
    for (const SearchResult& result : results) {
        auto* card = new SearchResultCard(result, controller_, *loader_);
        connect(card, &SearchResultCard::detailRequested, this, &SearchResultsView::detailRequested);
        cards.push_back(card);
    }
    grid_->setTiles(cards);
}

void SearchResultsView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange(event->size().width() < kCompactBelow);
}

void SearchResultsView::arrange(bool compact)
{
    if (arranged_ && compact == compact_)
        return;
    arranged_ = true;
    compact_ = compact;
    for (QWidget* widget : std::initializer_list<QWidget*>{heading_, adjust_, newCapture_})
        header_->removeWidget(widget);
    header_->setColumnStretch(0, 0);
    header_->setColumnStretch(1, 0);
    if (compact) {
        header_->addWidget(heading_, 0, 0, 1, 2);
        header_->addWidget(adjust_, 1, 0);
        header_->addWidget(newCapture_, 1, 1);
        header_->setColumnStretch(0, 1);
        header_->setColumnStretch(1, 1);
    } else {
        header_->addWidget(heading_, 0, 0);
        header_->addWidget(adjust_, 0, 1);
        header_->addWidget(newCapture_, 0, 2);
        header_->setColumnStretch(0, 1);
    }
    grid_->setMetrics(compact ? kCompactGrid : kWideGrid);
}

} // namespace kavren
