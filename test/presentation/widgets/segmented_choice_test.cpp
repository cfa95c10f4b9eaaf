#include "presentation/widgets/segmented_choice.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace kavren::test {
namespace {

TEST(SegmentedChoiceTest, OnlyTheUsersChoiceOfAnotherSegmentIsReported)
{
    SegmentedChoice choice({{QStringLiteral("Camera"), QStringLiteral("camera")},
                            {QStringLiteral("Sample File"), QStringLiteral("file-image")},
                            {QStringLiteral("Third"), QString()}});
    choice.show();
    QSignalSpy selected(&choice, &SegmentedChoice::selected);
    EXPECT_EQ(choice.selectedIndex(), 0);
    EXPECT_EQ(choice.segmentButton(0)->property("segment").toString(), QStringLiteral("first"));
    EXPECT_EQ(choice.segmentButton(1)->property("segment").toString(), QStringLiteral("middle"));
    EXPECT_EQ(choice.segmentButton(2)->property("segment").toString(), QStringLiteral("last"));
    EXPECT_EQ(choice.segmentButton(1)->accessibleName(), QStringLiteral("Sample File"));

    QTest::mouseClick(choice.segmentButton(0), Qt::LeftButton); // already selected: nothing
    QTest::mouseClick(choice.segmentButton(1), Qt::LeftButton);
    choice.setSelectedIndex(2);                                 // a refresh: no signal
    QTest::mouseClick(choice.segmentButton(2), Qt::LeftButton); // selected now: nothing
    QTest::mouseClick(choice.segmentButton(0), Qt::LeftButton);

    ASSERT_EQ(selected.size(), 2);
    EXPECT_EQ(selected.at(0).at(0).toInt(), 1);
    EXPECT_EQ(selected.at(1).at(0).toInt(), 0);
    EXPECT_EQ(choice.selectedIndex(), 0);
    EXPECT_TRUE(choice.segmentButton(0)->isChecked());
    EXPECT_FALSE(choice.segmentButton(2)->isChecked());
}

// A screen reader switches segments with the Toggle action, not a pointer click.
TEST(SegmentedChoiceTest, TheAccessibleToggleActionChoosesASegment)
{
    SegmentedChoice choice({{QStringLiteral("Camera"), QString()}, {QStringLiteral("Sample File"), QString()}});
    choice.show();
    QSignalSpy selected(&choice, &SegmentedChoice::selected);
    QAccessibleInterface* segment = QAccessible::queryAccessibleInterface(choice.segmentButton(1));
    ASSERT_NE(segment, nullptr);
    ASSERT_NE(segment->actionInterface(), nullptr);
    EXPECT_TRUE(segment->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    segment->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.at(0).at(0).toInt(), 1);
    EXPECT_EQ(choice.selectedIndex(), 1);
    EXPECT_TRUE(segment->state().checked);
    // Toggling the selected segment cannot empty the choice.
    segment->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(choice.selectedIndex(), 1);
    EXPECT_EQ(selected.size(), 1);
}

} // namespace
} // namespace kavren::test
