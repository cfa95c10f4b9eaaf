#include "presentation/screens/settings/appearance_card.h"

#include "application/settings/settings_controller.h"
#include "core/utils/detached_task.h"
#include "presentation/widgets/segmented_choice.h"

#include <QLabel>
#include <QVBoxLayout>

#include <array>

namespace kavren {

namespace {

// The segments' order on screen.
constexpr std::array<ThemeMode, 3> kModes = {ThemeMode::dark, ThemeMode::light, ThemeMode::system};

int segmentOf(ThemeMode mode)
{
    return int(std::find(kModes.begin(), kModes.end(), mode) - kModes.begin());
}

} // namespace

AppearanceCard::AppearanceCard(SettingsController& settings, QWidget* parent) : QFrame(parent), settings_(settings)
{
    setProperty("card", true);
    auto* title = new QLabel(QStringLiteral("Appearance"), this);
    title->setProperty("textStyle", QStringLiteral("sectionTitle"));
    auto* name = new QLabel(QStringLiteral("Application Theme"), this);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    auto* note = new QLabel(QStringLiteral("Dark mode is optimized for high-contrast photo editing screens."), this);
    note->setWordWrap(true);
    note->setProperty("secondaryText", true);
    choice_ = new SegmentedChoice({{QStringLiteral("Dark"), QStringLiteral("moon")},
                                   {QStringLiteral("Light"), QStringLiteral("sun")},
                                   {QStringLiteral("System"), QStringLiteral("monitor")}},
                                  segmentOf(settings_.themeMode()), this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(8);
    column->addWidget(title);
    column->addSpacing(4);
    column->addWidget(name);
    column->addWidget(note);
    column->addSpacing(4);
    column->addWidget(choice_, 0, Qt::AlignLeft);

    connect(choice_, &SegmentedChoice::selected, this, [this](int index) {
        if (index >= 0 && index < int(kModes.size()))
            startDetached(settings_.setThemeMode(kModes[std::size_t(index)]));
    });
}

void AppearanceCard::refresh()
{
    choice_->setSelectedIndex(segmentOf(settings_.themeMode()));
}

} // namespace kavren
