#include "presentation/widgets/error_boundary.h"

#include "core/errors/exceptions.h"
#include "presentation/widgets/error_panel.h"
#include "support/log_capture.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace kavren::test {
namespace {

TEST(ErrorBoundaryTest, AFailureWhileBuildingShowsThePanelAndIsLoggedAsAToolkitError)
{
    LogCapture logs;
    ErrorBoundary boundary([](QWidget* parent) -> QWidget* {
        new QLabel(QStringLiteral("half built"), parent);
        throw StateError(QStringLiteral("no folders"));
    });
    boundary.show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_TRUE(boundary.hasFailed());
    EXPECT_EQ(boundary.content(), nullptr);
    auto* panel = boundary.findChild<ErrorPanel*>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->message(), QStringLiteral("no folders")) << "the user reads no kind of error";
    // What was built before the failure is gone.
    for (const QLabel* label : boundary.findChildren<QLabel*>())
        EXPECT_NE(label->text(), QStringLiteral("half built"));
    EXPECT_EQ(logs.messages(LogLevel::severe), QStringList{QStringLiteral("Qt error: Bad state: no folders")});
}

TEST(ErrorBoundaryTest, AFailureInAGuardedRefreshReplacesTheViewWithThePanel)
{
    LogCapture logs;
    QPushButton* button = nullptr;
    ErrorBoundary boundary([&](QWidget* parent) {
        auto* view = new QWidget(parent);
        button = new QPushButton(QStringLiteral("Refresh"), view);
        return view;
    });
    boundary.show();
    QPointer<QWidget> view = boundary.content();
    QObject::connect(button, &QPushButton::clicked, button, [&] {
        ErrorBoundary::guard(button, [] { throw StateError(QStringLiteral("refresh failed")); });
    });
    EXPECT_TRUE(ErrorBoundary::guard(button, [] {}));
    EXPECT_FALSE(boundary.hasFailed());

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(boundary.hasFailed());
    ASSERT_NE(boundary.findChild<ErrorPanel*>(), nullptr);
    EXPECT_EQ(boundary.findChild<ErrorPanel*>()->message(), QStringLiteral("refresh failed"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(view.isNull());
    EXPECT_EQ(logs.messages(LogLevel::severe).size(), 1);
}

TEST(ErrorBoundaryTest, GuardOutsideAnyBoundaryOnlyLogs)
{
    LogCapture logs;
    QWidget loose;
    EXPECT_FALSE(ErrorBoundary::guard(&loose, [] { throw StateError(QStringLiteral("lost")); }));
    EXPECT_EQ(logs.messages(LogLevel::severe), QStringList{QStringLiteral("Qt error: Bad state: lost")});
}

} // namespace
} // namespace kavren::test
