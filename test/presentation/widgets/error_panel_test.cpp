#include "presentation/widgets/error_panel.h"

#include <QCoreApplication>
#include <QLabel>

#include <gtest/gtest.h>

#include <algorithm>

namespace kavren::test {
namespace {

// Wide or narrow, the card takes the page's width up to its maximum and shows its texts whole.
TEST(ErrorPanelTest, TheCardFillsThePageAndShowsItsTextsWhole)
{
    for (const int width : {420, 1280}) {
        ErrorPanel panel(QStringLiteral("Kavren could not start"),
                         QStringLiteral("Failed to initialize database: file is not a database"),
                         QStringLiteral("Log file: /home/studio/.local/share/Orbisk/Kavren/Brennick/logs/harrowby.log"));
        panel.resize(width, 720);
        panel.show();
        QCoreApplication::processEvents();
        const QList<QLabel*> labels = panel.findChildren<QLabel*>();
        ASSERT_FALSE(labels.isEmpty());
        const QWidget* card = labels.front()->parentWidget();
        EXPECT_EQ(card->width(), std::min(width - 48, card->maximumWidth())) << width;
        for (const QLabel* label : labels) {
            if (label->wordWrap()) {
                EXPECT_GE(label->height(), label->heightForWidth(label->width())) << qPrintable(label->text());
            }
        }
    }
}

} // namespace
} // namespace kavren::test
