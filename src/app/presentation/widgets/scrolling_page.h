#pragma once

class QWidget;

namespace kavren {

class AppHeader;

// Lays a screen out as its header on top and, filling the rest, the content, which scrolls
// vertically and is named after the header's title for assistive tools. The content is
// filled before this is called.
void setScrollingPage(QWidget& screen, AppHeader& header, QWidget& content);

} // namespace kavren
