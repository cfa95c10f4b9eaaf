#include "presentation/screens/settings/search_preferences_card.h"

#include "application/settings/settings_controller.h"
#include "core/utils/detached_task.h"
#include "presentation/screens/settings/switch_row.h"
#include "presentation/widgets/toggle_switch.h"

#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace kavren {

SearchPreferencesCard::SearchPreferencesCard(SettingsController& settings, QWidget* parent)
    : QFrame(parent), settings_(settings)
{
    setProperty("card", true);
    auto* title = new QLabel(QStringLiteral("Photo Search"), this);
    title->setProperty("textStyle", QStringLiteral("sectionTitle"));
    auto* row = new SwitchRow(QStringLiteral("Show Verified Originals Below 90%"),
                              QStringLiteral("When the fine details of a print confirm a photo as its original, show "
                                             "it as the match even if its visual score is below 90%."),
                              this);
    verified_ = row->toggle();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(12);
    column->addWidget(title);
    column->addWidget(row);

    connect(verified_, &ToggleSwitch::toggled, this, [this](bool on) {
        if (on != settings_.showVerifiedBelowThreshold())
            startDetached(settings_.setShowVerifiedBelowThreshold(on));
    });
    refresh();
}

void SearchPreferencesCard::refresh()
{
    const QSignalBlocker blocker(verified_);
    verified_->setChecked(settings_.showVerifiedBelowThreshold());
}

} // namespace kavren
