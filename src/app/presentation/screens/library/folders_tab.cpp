#include "presentation/screens/library/folders_tab.h"

#include "application/library/library_controller.h"
#include "core/theme/theme_icon.h"
#include "presentation/screens/library/folder_card.h"
#include "presentation/widgets/compact_arrangement.h"
#include "presentation/widgets/spinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kavren {

namespace {
constexpr int kEmptyStateWidth = 480;
constexpr int kLargeIcon = 64;

// Centred on a page that scrolls when the tab is shorter than the content, so nothing is cut off. The
// content is centred by stretches, not an alignment: a wrapped label given its width by an alignment is
// measured for another width and loses lines.
QWidget* centred(QWidget* content, const QString& name, QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setAccessibleName(name);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget(scroll);
    auto* row = new QHBoxLayout;
    row->addStretch(0);
    row->addWidget(content, 1);
    row->addStretch(0);
    auto* column = new QVBoxLayout(page);
    column->addStretch(1);
    column->addLayout(row);
    column->addStretch(1);
    scroll->setWidget(page);
    return scroll;
}
} // namespace

FoldersTab::FoldersTab(LibraryController& library, QWidget* parent) : QStackedWidget(parent), library_(library)
{
    loading_ = centred(new Spinner(36, ColorRole::primary), QStringLiteral("Loading photo folders"), this);
    empty_ = centred(makeEmptyState(), QStringLiteral("No photo folders"), this);

    auto* scroll = new QScrollArea(this);
    scroll->setAccessibleName(QStringLiteral("Photo folders"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    cardColumn_ = new QVBoxLayout(content);
    cardColumn_->setContentsMargins(0, 12, 0, 12);
    cardColumn_->setSpacing(10);
    cardColumn_->addStretch(1);
    scroll->setWidget(content);
    list_ = scroll;

    addWidget(loading_);
    addWidget(empty_);
    addWidget(list_);
    arrangement_ = new CompactArrangement(*this, kCompactBelow, [this](bool compact) {
        for (FolderCard* card : cards_)
            card->setCompact(compact);
    });
}

QWidget* FoldersTab::makeEmptyState()
{
    auto* block = new QWidget;
    block->setMaximumWidth(kEmptyStateWidth);
    auto* icon = new QLabel(block);
    icon->setPixmap(themeIcon(QStringLiteral("folder"), ColorRole::secondaryText).pixmap(kLargeIcon));
    auto* heading = new QLabel(QStringLiteral("No Photo Folders Added Yet"), block);
    heading->setProperty("textStyle", QStringLiteral("sectionTitle"));
    auto* text = new QLabel(QStringLiteral("Add the folders on your computer where your studio photos are stored. "
                                           "Kavren will find and organize them so you can search them anytime."),
                            block);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignHCenter);
    text->setProperty("secondaryText", true);
    auto* add = new QPushButton(themeIcon(QStringLiteral("folder-plus"), ColorRole::onPrimary),
                                QStringLiteral("Add Photo Folder"), block);
    add->setProperty("primary", true);
    connect(add, &QPushButton::clicked, this, &FoldersTab::addFolderRequested);
    auto* column = new QVBoxLayout(block);
    column->setSpacing(12);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addWidget(heading, 0, Qt::AlignHCenter);
    column->addWidget(text);
    column->addSpacing(6);
    column->addWidget(add, 0, Qt::AlignHCenter);
    return block;
}

void FoldersTab::refresh()
{
    const std::vector<LibraryRoot>& roots = library_.roots();
    if (roots.empty()) {
        setCurrentWidget(library_.isLoading() ? loading_ : empty_);
        return;
    }
    while (cards_.size() < roots.size()) {
        auto* card = new FolderCard(cardColumn_->parentWidget());
        card->setCompact(arrangement_->isCompact());
        connect(card, &FolderCard::toggleRequested, this, &FoldersTab::toggleRequested);
        connect(card, &FolderCard::removeRequested, this, &FoldersTab::removeRequested);
        cardColumn_->insertWidget(static_cast<int>(cards_.size()), card);
        card->show();
        cards_.push_back(card);
    }
    while (cards_.size() > roots.size()) {
        cards_.back()->hide();
        cards_.back()->deleteLater();
        cards_.pop_back();
    }
    for (size_t i = 0; i < roots.size(); ++i)
        cards_[i]->setRoot(roots[i], library_.folderState(roots[i]));
    setCurrentWidget(list_);
}

} // namespace kavren
