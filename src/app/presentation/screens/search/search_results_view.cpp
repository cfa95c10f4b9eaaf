#include "presentation/screens/search/search_results_view.h"

#include "application/search/search_controller.h"
#include "core/theme/theme_icon.h"
#include "presentation/screens/search/match_texts.h"
#include "presentation/screens/search/related_results_section.h"
#include "presentation/screens/search/result_grid.h"
#include "presentation/screens/search/search_result_card.h"
#include "presentation/screens/search/stage_message.h"
#include "presentation/widgets/compact_arrangement.h"
#include "presentation/widgets/icon_badge.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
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
        return x.filePath == y.filePath && x.confidence == y.confidence && x.thumbnailPath == y.thumbnailPath &&
               x.verified == y.verified && x.matchingPoints == y.matchingPoints;
    });
}

const QString kNoMatchTitle = QStringLiteral("No Matching Photographs Found");
const QString kNoMatchHint = QStringLiteral("Try adjusting the crop boundaries or searching with a clearer image.");
const QString kSessionTitle = QStringLiteral("Other frames of this session");
const QString kSimilarTitle = QStringLiteral("Similar photos");

// A column that scrolls vertically only, its widgets from the top.
QScrollArea* verticalScroll(const QString& name, QWidget* content)
{
    auto* scroll = new QScrollArea;
    scroll->setAccessibleName(name);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    return scroll;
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

SearchResultsView::SearchResultsView(PhotoSearchController& controller, ImageLoader& images, QWidget* parent)
    : QWidget(parent),
      controller_(controller),
      images_(images),
      pages_(new QStackedLayout(this)),
      foundIn_(new QLabel),
      adjust_(adjustButton()),
      newCapture_(newCaptureButton()),
      grid_(new ResultGrid),
      sessionFrames_(new RelatedResultsSection(controller, images_)),
      matchSimilar_(new RelatedResultsSection(controller, images_))
{
    noMatchIcon_ = new QLabel;
    noMatchIcon_->setPixmap(themeIcon(QStringLiteral("search-x"), ColorRole::secondaryText).pixmap(56, 56));
    noMatch_ = new StageMessage(noMatchIcon_, kNoMatchTitle, {kNoMatchHint},
                                {adjustButton(), newCaptureButton()});
    similar_ = new RelatedResultsSection(controller, images_);
    auto* noMatchColumn = new QWidget;
    auto* noMatchLayout = new QVBoxLayout(noMatchColumn);
    noMatchLayout->setContentsMargins(0, 0, 0, 0);
    // The notice takes the free height, so it stays centred when there are no similar photos.
    noMatchLayout->addWidget(noMatch_, 1);
    noMatchLayout->addWidget(similar_);
    noMatchPage_ = verticalScroll(QStringLiteral("No match"), noMatchColumn);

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

    auto* gridHolder = new QWidget;
    auto* gridColumn = new QVBoxLayout(gridHolder);
    gridColumn->setContentsMargins(0, 0, 0, 0);
    matchRow_ = new QBoxLayout(QBoxLayout::TopToBottom);
    matchRow_->setSpacing(16);
    matchRow_->addWidget(grid_, 0, Qt::AlignTop);
    matchRow_->addWidget(sessionFrames_, 1, Qt::AlignTop);
    gridColumn->addLayout(matchRow_);
    gridColumn->addWidget(matchSimilar_);
    gridColumn->addStretch();
    column->addWidget(verticalScroll(QStringLiteral("Search results"), gridHolder), 1);

    pages_->addWidget(noMatchPage_);
    pages_->addWidget(matches);
    for (RelatedResultsSection* section : {similar_, sessionFrames_, matchSimilar_})
        follow(section);
    arrangement_ = new CompactArrangement(*this, kCompactBelow, [this](bool compact) { arrange(compact); });
    arrange(false);
}

bool SearchResultsView::isCompact() const
{
    return arrangement_->isCompact();
}

bool SearchResultsView::showsNoMatch() const
{
    return pages_->currentWidget() == noMatchPage_;
}

RelatedResultsSection* SearchResultsView::relatedSection() const
{
    return showsNoMatch() ? similar_ : sessionFrames_;
}

QString SearchResultsView::foundInText() const
{
    return foundIn_->text();
}

void SearchResultsView::refresh()
{
    const auto duration = controller_.searchDurationMs();
    foundIn_->setText(duration ? matchtexts::foundIn(*duration) : QString());
    foundIn_->setVisible(duration.has_value());
    showResults(controller_.results(), controller_.sameSessionResults(), controller_.isSessionUndecided(),
                controller_.bestCandidatesUnavailable());
}

void SearchResultsView::follow(RelatedResultsSection* section)
{
    connect(section, &RelatedResultsSection::detailRequested, this, &SearchResultsView::detailRequested);
    connect(section, &RelatedResultsSection::pathCopied, this, &SearchResultsView::pathCopied);
}

void SearchResultsView::showNotice(bool undecided, bool unavailable)
{
    // Frames that verification could not tell apart are not "no match": the print is one of them.
    // Closer photos on a disconnected drive are not either: the print may be one of those.
    QString icon = QStringLiteral("search-x");
    QString title = kNoMatchTitle;
    QString line = kNoMatchHint;
    if (undecided) {
        icon = QStringLiteral("images");
        title = QStringLiteral("Several Frames Fit This Print");
        line = QStringLiteral("They differ only slightly. Compare them and open the one that was printed.");
    } else if (unavailable) {
        icon = QStringLiteral("hard-drive");
        title = QStringLiteral("The Closest Photos Are on a Disconnected Drive");
        line = QStringLiteral("Connect the drive and search again: this print may be one of them.");
    }
    noMatchIcon_->setPixmap(themeIcon(icon, ColorRole::secondaryText).pixmap(56, 56));
    noMatch_->setTitle(title);
    noMatch_->setLine(0, line);
}

void SearchResultsView::showResults(const std::vector<SearchResult>& results, const std::vector<SearchResult>& related,
                                    bool undecided, bool unavailable)
{
    showNotice(undecided, unavailable);
    pages_->setCurrentWidget(results.empty() ? noMatchPage_ : pages_->widget(1));
    if (sameResults(results, shown_) && sameResults(related, shownRelated_) && undecided == shownUndecided_)
        return;
    shown_ = results;
    shownRelated_ = related;
    shownUndecided_ = undecided;
    std::vector<QWidget*> cards;
    for (const SearchResult& result : results) {
        auto* card = new SearchResultCard(result, controller_, images_);
        connect(card, &SearchResultCard::detailRequested, this, &SearchResultsView::detailRequested);
        connect(card, &SearchResultCard::pathCopied, this, &SearchResultsView::pathCopied);
        cards.push_back(card);
    }
    grid_->setTiles(cards);
    showRelated(results, related, undecided);
    placeSessionFrames();
}

void SearchResultsView::showRelated(const std::vector<SearchResult>& results, const std::vector<SearchResult>& related,
                                    bool undecided)
{
    using Role = SearchResultCard::Role;
    const std::vector<SearchResult> none;
    if (results.empty()) {
        // Without a match, the photos that came closest.
        sessionFrames_->setResults(kSessionTitle, none, Role::sessionFrame);
        matchSimilar_->setResults(kSimilarTitle, none, Role::similar);
        similar_->setResults(undecided ? QStringLiteral("Frames of this session") : kSimilarTitle, related,
                             undecided ? Role::sessionFrame : Role::similar);
        return;
    }
    // Beside a match, only the frames verification confirmed are its session's; the others only look alike.
    std::vector<SearchResult> frames;
    std::vector<SearchResult> alike;
    for (const SearchResult& result : related)
        (result.verified ? frames : alike).push_back(result);
    sessionFrames_->setResults(kSessionTitle, frames, Role::sessionFrame);
    matchSimilar_->setResults(kSimilarTitle, alike, Role::similar);
    similar_->setResults(kSimilarTitle, none, Role::similar);
    // A match named by its points beside a higher percentage says so.
    const double named = results.front().confidence;
    if (std::any_of(related.begin(), related.end(), [named](const SearchResult& r) { return r.confidence > named; }))
        static_cast<SearchResultCard*>(grid_->tiles().front())->explainChosenByPoints();
}

void SearchResultsView::placeSessionFrames()
{
    // Wide, the session's frames stand beside the match, so that they show without scrolling.
    const bool beside = !isCompact() && !sessionFrames_->isHidden();
    matchRow_->setDirection(beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    grid_->setMaximumWidth(beside ? kWideGrid.maxTileWidth : QWIDGETSIZE_MAX);
}

void SearchResultsView::arrange(bool compact)
{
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
    for (RelatedResultsSection* section : {similar_, sessionFrames_, matchSimilar_})
        section->setCompact(compact);
    placeSessionFrames();
}

} // namespace kavren
