#include "presentation/screens/main_shell/placeholder_screen.h"

#include "presentation/widgets/app_header.h"

#include <QVBoxLayout>

namespace kavren {

PlaceholderScreen::PlaceholderScreen(const QString& title, const QString& subtitle, QWidget* parent) : QFrame(parent)
{
    setProperty("page", true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new AppHeader(title, subtitle, {}, this));
    column->addStretch(1);
}

} // namespace kavren
