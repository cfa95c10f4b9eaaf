#include "presentation/screens/library/photos_tab.h"

#include "application/library/library_controller.h"
#include "core/theme/theme_icon.h"
#include "core/utils/detached_task.h"
#include "presentation/screens/library/pagination_bar.h"
#include "presentation/widgets/photo_grid_model.h"
#include "presentation/widgets/photo_grid_view.h"
#include "presentation/widgets/progress_line.h"
#include "presentation/widgets/spinner.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace kavren {

namespace {
constexpr int kLargeIcon = 56;
constexpr int kLoadingLineHeight = 2;

// The orders offered, as the choice lists them.
constexpr std::pair<PhotoOrder, const char*> kOrders[] = {
    {PhotoOrder::newestFirst, "Newest first"},
    {PhotoOrder::oldestFirst, "Oldest first"},
    {PhotoOrder::nameAscending, "Name (A\u2013Z)"},
};
} // namespace

PhotosTab::PhotosTab(LibraryController& library, ImageLoader& images, QWidget* parent)
    : QStackedWidget(parent), library_(library), model_(new PhotoGridModel(images, this))
{
    loading_ = makeLoadingPage();
    empty_ = makeEmptyPage();
    content_ = makeContentPage();
    addWidget(loading_);
    addWidget(empty_);
    addWidget(content_);
    showListing();
    filterDelay_.setSingleShot(true);
    filterDelay_.setInterval(kFilterDelayMs);
    connect(&filterDelay_, &QTimer::timeout, this, &PhotosTab::applyListing);
}

QWidget* PhotosTab::makeListingRow(QWidget* parent)
{
    auto* row = new QWidget(parent);
    nameFilter_ = new QLineEdit(row);
    nameFilter_->setPlaceholderText(QStringLiteral("Search by file name"));
    nameFilter_->setAccessibleName(QStringLiteral("Search photos by file name"));
    nameFilter_->setClearButtonEnabled(true);
    nameFilter_->addAction(themeIcon(QStringLiteral("search"), ColorRole::secondaryText), QLineEdit::LeadingPosition);
    order_ = new QComboBox(row);
    order_->setAccessibleName(QStringLiteral("Order of the photos"));
    for (const auto& [order, label] : kOrders)
        order_->addItem(QString::fromUtf8(label), QVariant::fromValue(int(order)));
    connect(nameFilter_, &QLineEdit::textChanged, this, [this] { filterDelay_.start(); });
    connect(order_, &QComboBox::currentIndexChanged, this, &PhotosTab::applyListing);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->setSpacing(8);
    layout->addWidget(nameFilter_, 1);
    layout->addWidget(order_);
    return row;
}

void PhotosTab::showListing()
{
    // The controller keeps the listing when the screen is made again or another part sets it; text
    // still being typed is left alone.
    if (filterDelay_.isActive())
        return;
    const PhotoListing& listing = library_.listing();
    const QSignalBlocker quietFilter(nameFilter_);
    const QSignalBlocker quietOrder(order_);
    if (nameFilter_->text().trimmed() != listing.nameContains)
        nameFilter_->setText(listing.nameContains);
    order_->setCurrentIndex(std::max(0, order_->findData(int(listing.order))));
}

void PhotosTab::applyListing()
{
    filterDelay_.stop();
    startDetached(library_.setListing(
        PhotoListing{PhotoOrder(order_->currentData().toInt()), nameFilter_->text().trimmed()}));
}

QWidget* PhotosTab::makeLoadingPage()
{
    auto* page = new QWidget(this);
    auto* text = new QLabel(QStringLiteral("Loading photos..."), page);
    text->setProperty("secondaryText", true);
    auto* column = new QVBoxLayout(page);
    column->setSpacing(14);
    column->addStretch(1);
    column->addWidget(new Spinner(36, ColorRole::primary, page), 0, Qt::AlignHCenter);
    column->addWidget(text, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

QWidget* PhotosTab::makeEmptyPage()
{
    auto* page = new QWidget(this);
    auto* icon = new QLabel(page);
    icon->setPixmap(themeIcon(QStringLiteral("image"), ColorRole::secondaryText).pixmap(kLargeIcon));
    auto* heading = new QLabel(QStringLiteral("No Photos Found"), page);
    heading->setProperty("textStyle", QStringLiteral("sectionTitle"));
    emptyHint_ = new QLabel(page);
    emptyHint_->setProperty("secondaryText", true);
    emptyHint_->setWordWrap(true);
    emptyHint_->setAlignment(Qt::AlignHCenter);
    auto* column = new QVBoxLayout(page);
    column->setSpacing(10);
    column->addStretch(1);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addWidget(heading, 0, Qt::AlignHCenter);
    column->addWidget(emptyHint_);
    column->addStretch(1);
    return page;
}

QWidget* PhotosTab::makeContentPage()
{
    auto* page = new QWidget(this);
    loadingLine_ = new ProgressLine(kLoadingLineHeight, ColorRole::primary, page);
    loadingLine_->setShare(std::nullopt);
    grid_ = new PhotoGridView(*model_, page);
    noMatch_ = new QLabel(page);
    noMatch_->setProperty("secondaryText", true);
    noMatch_->setWordWrap(true);
    noMatch_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    pagination_ = new PaginationBar(page);
    connect(grid_, &PhotoGridView::photoClicked, this, &PhotosTab::openRequested);
    connect(pagination_, &PaginationBar::previousClicked, this, [this] { startDetached(library_.prevPage()); });
    connect(pagination_, &PaginationBar::nextClicked, this, [this] { startDetached(library_.nextPage()); });
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(makeListingRow(page));
    column->addWidget(loadingLine_);
    column->addWidget(grid_, 1);
    column->addWidget(noMatch_, 1);
    column->addWidget(pagination_);
    return page;
}

void PhotosTab::refresh()
{
    showListing();
    const bool loading = library_.isLoading();
    const QString filter = library_.listing().nameContains;
    if (library_.photos().empty() && filter.isEmpty()) {
        const int unavailable = library_.stats().unavailable;
        emptyHint_->setText(
            library_.roots().empty() ? QStringLiteral("Add a photo folder to get started.")
            : unavailable > 0
                ? QStringLiteral("%1 photos are on a disconnected drive; they return when it is back.").arg(unavailable)
                : QStringLiteral("Click \"Scan for New Photos\" above to scan your folders."));
        setCurrentWidget(loading ? loading_ : empty_);
        model_->setPhotos({});
        return;
    }
    loadingLine_->setActive(loading);
    model_->setPhotos(library_.photos());
    // Another page starts at its top; the same page keeps its place while it is read again.
    if (library_.currentPage() != shownPage_) {
        shownPage_ = library_.currentPage();
        grid_->scrollToTop();
    }
    const bool noMatch = library_.photos().empty();
    noMatch_->setText(noMatch ? QStringLiteral("No photo name contains \u201c%1\u201d.").arg(filter) : QString());
    noMatch_->setVisible(noMatch);
    grid_->setVisible(!noMatch);
    const int count = library_.listedCount();
    pagination_->setVisible(count > 0 && library_.totalPages() > 1);
    pagination_->showPage(library_.currentPage(), library_.totalPages(), count, loading);
    setCurrentWidget(content_);
}

QString PhotosTab::emptyHint() const
{
    return emptyHint_->text();
}

QString PhotosTab::noMatchText() const
{
    return noMatch_->isVisibleTo(this) ? noMatch_->text() : QString();
}

} // namespace kavren
