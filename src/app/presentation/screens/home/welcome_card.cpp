#include "presentation/screens/home/welcome_card.h"

#include "core/theme/theme_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavren {

namespace {
constexpr int kDecorationSize = 96;
} // namespace

WelcomeCard::WelcomeCard(QWidget* parent) : QFrame(parent)
{
    setProperty("card", true);
    auto* heading = new QLabel(QStringLiteral("Find Matching Original Photos in Seconds"), this);
    heading->setProperty("textStyle", QStringLiteral("sectionTitle"));
    heading->setWordWrap(true);
    auto* text = new QLabel(QStringLiteral("Snap a picture of any photo print or choose a sample image to instantly "
                                           "find the original digital file on your computer."),
                            this);
    text->setWordWrap(true);
    text->setProperty("secondaryText", true);
    auto* find = new QPushButton(themeIcon(QStringLiteral("search"), ColorRole::onPrimary), QStringLiteral("Find Photo"), this);
    find->setProperty("primary", true);
    auto* folders = new QPushButton(themeIcon(QStringLiteral("folder")), QStringLiteral("Photo Folders"), this);
    folders->setProperty("outlined", true);
    connect(find, &QPushButton::clicked, this, &WelcomeCard::findPhotoClicked);
    connect(folders, &QPushButton::clicked, this, &WelcomeCard::photoFoldersClicked);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addWidget(find);
    buttons->addWidget(folders);
    buttons->addStretch(1);

    auto* lines = new QVBoxLayout;
    lines->setSpacing(8);
    lines->addWidget(heading);
    lines->addWidget(text);
    lines->addSpacing(6);
    lines->addLayout(buttons);
    decoration_ = new QLabel(this);
    decoration_->setPixmap(themeIcon(QStringLiteral("images"), ColorRole::secondaryText).pixmap(kDecorationSize));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(22, 20, 22, 20);
    row->setSpacing(20);
    row->addLayout(lines, 1);
    row->addWidget(decoration_, 0, Qt::AlignVCenter);
}

void WelcomeCard::setCompact(bool compact)
{
    decoration_->setVisible(!compact);
}

} // namespace kavren
