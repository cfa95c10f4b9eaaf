#include "presentation/screens/search/step_breadcrumbs.h"

#include "core/theme/theme_icon.h"
#include "core/theme/theme_property.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace kavren {

StepBreadcrumbs::StepBreadcrumbs(QWidget* parent) : QScrollArea(parent)
{
    setAccessibleName(QStringLiteral("Search steps"));
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    const std::array<QString, 3> names = {QStringLiteral("Capture"), QStringLiteral("Crop"),
                                          QStringLiteral("Match Result")};
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) {
            auto* chevron = new QLabel(row);
            chevron->setPixmap(themeIcon(QStringLiteral("chevron-right"), ColorRole::secondaryText).pixmap(14, 14));
            layout->addWidget(chevron);
        }
        auto* badge = new QPushButton(names[i], row);
        badge->setProperty("chip", "inactive");
        badge->setFocusPolicy(Qt::NoFocus);
        badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        badges_[i] = badge;
        layout->addWidget(badge);
    }
    layout->addStretch();
    setWidget(row);
    setFixedHeight(row->sizeHint().height() + 4);
}

void StepBreadcrumbs::setStep(SearchStep step)
{
    const std::array<bool, 3> active = {step == SearchStep::capture, step == SearchStep::crop,
                                        step == SearchStep::searching || step == SearchStep::results};
    for (std::size_t i = 0; i < badges_.size(); ++i) {
        setThemeProperty(badges_[i], "chip", active[i] ? "active" : "inactive");
        // The highlight, in words.
        badges_[i]->setAccessibleDescription(active[i] ? QStringLiteral("Current step") : QString());
    }
}

bool StepBreadcrumbs::isActive(const QString& badge) const
{
    for (QPushButton* button : badges_)
        if (button->text() == badge)
            return button->property("chip").toString() == QStringLiteral("active");
    return false;
}

} // namespace kavren
