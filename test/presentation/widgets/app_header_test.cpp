#include "presentation/widgets/app_header.h"

#include "presentation/widgets/elided_label.h"

#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace kavren::test {
namespace {

class AppHeaderTest : public ::testing::Test {
protected:
    // The header at the top of a page, as screens use it.
    AppHeader& showHeader(int width)
    {
        action = new QPushButton(QStringLiteral("Add Folder"));
        header = new AppHeader(QStringLiteral("Photo Library"), longSubtitle, QList<QWidget*>{action}, &page);
        auto* column = new QVBoxLayout(&page);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(header);
        column->addStretch(1);
        page.resize(width, 600);
        page.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&page));
        return *header;
    }

    void resizeTo(int width)
    {
        page.resize(width, 600);
        QCoreApplication::processEvents();
    }

    ElidedLabel* titleLabel() const { return header->findChildren<ElidedLabel*>().value(0); }
    ElidedLabel* subtitleLabel() const { return header->findChildren<ElidedLabel*>().value(1); }
    bool actionsScroll() const { return action->parentWidget() && header->findChild<QScrollArea*>()->isAncestorOf(action); }

    const QString longSubtitle = QStringLiteral("Manage your photo folders and view your collection. ").repeated(12);
    QWidget page;
    QPushButton* action = nullptr;
    AppHeader* header = nullptr;
};

TEST_F(AppHeaderTest, WideFrom650CompactBelow)
{
    showHeader(650);
    EXPECT_FALSE(header->isCompact());
    EXPECT_EQ(titleLabel()->property("textStyle").toString(), QStringLiteral("pageTitle"));
    EXPECT_EQ(subtitleLabel()->maxLines(), 4);
    EXPECT_FALSE(actionsScroll());
    EXPECT_TRUE(action->isVisible());
    EXPECT_GT(action->mapTo(header, QPoint(0, 0)).x(), 325); // at the right end of the title row

    resizeTo(649);
    EXPECT_TRUE(header->isCompact());
    EXPECT_EQ(titleLabel()->property("textStyle").toString(), QStringLiteral("pageTitleCompact"));
    EXPECT_EQ(subtitleLabel()->maxLines(), 2);
    EXPECT_TRUE(actionsScroll());
    EXPECT_TRUE(action->isVisible());
    EXPECT_GT(action->mapTo(header, QPoint(0, 0)).y(), titleLabel()->geometry().bottom());
    EXPECT_TRUE(subtitleLabel()->isElided());
    // Every line of text gets the height its font needs.
    for (const ElidedLabel* label : {titleLabel(), subtitleLabel()})
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();

    resizeTo(900);
    EXPECT_FALSE(header->isCompact());
    EXPECT_FALSE(actionsScroll());
    EXPECT_TRUE(action->isVisible());
}

TEST_F(AppHeaderTest, TheMenuButtonShowsOnlyWithAnActionAndRunsIt)
{
    showHeader(420);
    QToolButton* menu = header->menuButton();
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(menu->toolTip(), QStringLiteral("Open Menu"));
    EXPECT_EQ(menu->accessibleName(), QStringLiteral("Open Menu"));

    int opened = 0;
    header->setMenuAction([&] { ++opened; });
    EXPECT_TRUE(menu->isVisible());
    QTest::mouseClick(menu, Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    EXPECT_LT(menu->x(), titleLabel()->mapTo(header, QPoint(0, 0)).x()); // before the title

    header->setMenuAction({});
    EXPECT_FALSE(menu->isVisible());
}

} // namespace
} // namespace kavren::test
