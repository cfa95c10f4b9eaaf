#include "application/navigation/navigation_controller.h"
#include "core/utils/url_launcher_helper.h"
#include "support/log_capture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace kavren;

TEST(NavigationController, NotifiesOnlyWhenTheViewChanges)
{
    NavigationController navigation;
    QSignalSpy spy(&navigation, &NavigationController::changed);
    navigation.navigateTo(AppView::home);
    EXPECT_EQ(spy.count(), 0);
    navigation.navigateTo(AppView::search);
    navigation.navigateTo(AppView::search);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(toString(navigation.currentView()), "AppView.search");
}

TEST(UrlLauncherHelper, RefusesWhatIsNotAWebAddress)
{
    test::LogCapture log;
    EXPECT_FALSE(QCoro::waitFor(UrlLauncherHelper::openUrl("file:///etc/passwd")));
    EXPECT_FALSE(QCoro::waitFor(UrlLauncherHelper::openUrl("not a url at all")));
    EXPECT_EQ(log.count("Failed to open URL in browser: file:///etc/passwd"), 1);
}
