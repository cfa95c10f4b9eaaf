#include "presentation/screens/settings/scanning_preferences_card.h"

#include "application/settings/settings_controller.h"
#include "core/utils/detached_task.h"
#include "presentation/screens/settings/batch_size_choices.h"
#include "presentation/screens/settings/setting_labels.h"
#include "presentation/screens/settings/switch_row.h"
#include "presentation/widgets/toggle_switch.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>

namespace kavren {

ScanningPreferencesCard::ScanningPreferencesCard(SettingsController& settings, QWidget* parent)
    : QFrame(parent), settings_(settings)
{
    setProperty("card", true);
    auto* title = new QLabel(QStringLiteral("Photo Scanning Preferences"), this);
    title->setProperty("textStyle", QStringLiteral("sectionTitle"));

    auto* watchRow = new SwitchRow(
        QStringLiteral("Automatic Folder Watching"),
        QStringLiteral("Automatically detect new, changed, or removed photos in your folders in the background."), this);
    watch_ = watchRow->toggle();

    auto* divider = new QFrame(this);
    divider->setProperty("divider", true);

    batchSize_ = new QComboBox(this);
    batchSize_->setAccessibleName(QStringLiteral("Scanning Speed"));
    for (const BatchSizeChoices::Choice& choice : BatchSizeChoices::standard())
        batchSize_->addItem(choice.label, choice.size);
    auto* speedTexts = new QVBoxLayout;
    speedTexts->setSpacing(2);
    speedTexts->addWidget(settingTitle(QStringLiteral("Scanning Speed"), this));
    speedTexts->addWidget(settingNote(QStringLiteral("Number of photos processed per step in the background."), this));
    speedRow_ = new QBoxLayout(QBoxLayout::LeftToRight);
    speedRow_->setSpacing(16);
    speedRow_->addLayout(speedTexts, 1);
    speedRow_->addWidget(batchSize_);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(12);
    column->addWidget(title);
    column->addWidget(watchRow);
    column->addWidget(divider);
    column->addLayout(speedRow_);

    connect(watch_, &ToggleSwitch::toggled, this, [this](bool on) {
        if (on != settings_.autoWatch())
            startDetached(settings_.setAutoWatch(on));
    });
    connect(batchSize_, &QComboBox::activated, this, [this](int index) {
        const int size = batchSize_->itemData(index).toInt();
        if (size != settings_.batchSize())
            startDetached(settings_.setBatchSize(size));
    });
    refresh();
}

void ScanningPreferencesCard::refresh()
{
    const QSignalBlocker blocker(watch_);
    watch_->setChecked(settings_.autoWatch());
    showBatchSize();
}

void ScanningPreferencesCard::showBatchSize()
{
    const int size = settings_.batchSize();
    const int standardCount = int(BatchSizeChoices::standard().size());
    // At most one custom entry, after the standard ones, and only while the stored size needs it.
    while (batchSize_->count() > standardCount)
        batchSize_->removeItem(batchSize_->count() - 1);
    int index = batchSize_->findData(size);
    if (index < 0) {
        batchSize_->addItem(BatchSizeChoices::customLabel(size), size);
        index = batchSize_->count() - 1;
    }
    batchSize_->setCurrentIndex(index);
}

void ScanningPreferencesCard::setCompact(bool compact)
{
    speedRow_->setDirection(compact ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    batchSize_->setSizePolicy(compact ? QSizePolicy::Expanding : QSizePolicy::Preferred, QSizePolicy::Fixed);
}

} // namespace kavren
