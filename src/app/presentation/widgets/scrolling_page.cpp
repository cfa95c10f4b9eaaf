/*
 * Builds a screen's frame from a fixed header and a scroll area that takes the remaining height.
 */
#include "presentation/widgets/scrolling_page.h"

#include "presentation/widgets/app_header.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace kavren {

void setScrollingPage(QWidget& screen, AppHeader& header, QWidget& content)
{
    auto* scroll = new QScrollArea(&screen);
    scroll->setAccessibleName(header.title());
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes ownership of the content and, being resizable, fits it to its own
    // width.
    scroll->setWidget(&content);

    auto* page = new QVBoxLayout(&screen);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(&header);
    page->addWidget(scroll, 1);
}

} // namespace kavren
