#include "presentation/screens/settings/switch_row.h"

#include "presentation/screens/settings/setting_labels.h"
#include "presentation/widgets/toggle_switch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kavren {

SwitchRow::SwitchRow(const QString& title, const QString& note, QWidget* parent)
    : QWidget(parent), toggle_(new ToggleSwitch(title, this))
{
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(settingTitle(title, this));
    texts->addWidget(settingNote(note, this));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    row->addLayout(texts, 1);
    row->addWidget(toggle_, 0, Qt::AlignVCenter);
}

} // namespace kavren
