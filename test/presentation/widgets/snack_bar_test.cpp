#include "presentation/widgets/snack_bar.h"

#include "support/wait_until.h"

#include <QTest>

#include <gtest/gtest.h>

namespace kavren::test {
namespace {

using namespace std::chrono_literals;

TEST(SnackBarTest, ShowsTheLatestMessageAtTheBottomAndHidesAfterItsDuration)
{
    QWidget host;
    host.resize(800, 600);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    SnackBar bar(&host);
    EXPECT_FALSE(bar.isShowing());

    bar.showMessage(QStringLiteral("Folder added"), 5s);
    bar.showMessage(QStringLiteral("Path copied to clipboard"), 150ms);
    EXPECT_TRUE(bar.isShowing());
    EXPECT_EQ(bar.text(), QStringLiteral("Path copied to clipboard"));
    EXPECT_GT(bar.geometry().top(), 400);
    EXPECT_LE(bar.geometry().bottom(), 600);
    EXPECT_NEAR(bar.geometry().center().x(), 400, 2);

    host.resize(420, 860);
    QCoreApplication::processEvents();
    EXPECT_LE(bar.geometry().right(), 420);
    EXPECT_GT(bar.geometry().top(), 700);

    EXPECT_TRUE(waitUntil([&] { return !bar.isShowing(); }, 3s));
}

} // namespace
} // namespace kavren::test
