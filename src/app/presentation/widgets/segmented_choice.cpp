/*
 * Builds a row of checkable buttons in an exclusive group, with each button's id equal to its
 * index. Clicks, keys and assistive tools all end in the group's toggle signal, which is compared
 * with lastSelected_ to tell a user's choice from one made in code.
 */
#include "presentation/widgets/segmented_choice.h"

#include "core/theme/theme_icon.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>

namespace kavren {

namespace {

// Names a segment's place in the row: three segments give first, middle, last, and a single one
// gives only.
QString segmentPosition(std::size_t index, std::size_t count)
{
    if (count == 1)
        return QStringLiteral("only");
    if (index == 0)
        return QStringLiteral("first");
    return index + 1 == count ? QStringLiteral("last") : QStringLiteral("middle");
}

} // namespace

SegmentedChoice::SegmentedChoice(const std::vector<Segment>& segments, int selectedIndex, QWidget* parent)
    : QWidget(parent), group_(new QButtonGroup(this))
{
    group_->setExclusive(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        auto* button = new QPushButton(segments[i].label, this);
        button->setCheckable(true);
        button->setProperty("segment", segmentPosition(i, segments.size()));
        button->setAccessibleName(segments[i].label);
        if (!segments[i].iconName.isEmpty())
            button->setIcon(themeIcon(segments[i].iconName, ColorRole::primary, ColorRole::onPrimary));
        group_->addButton(button, static_cast<int>(i));
        row->addWidget(button);
    }
    // Runs before the connection below, so the initial selection is not reported.
    setSelectedIndex(selectedIndex);
    // Toggled, not clicked: assistive technology's Toggle action checks a segment without a click.
    connect(group_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        // A change toggles two buttons, the old one off and the new one on; only the one switched
        // on is reported.
        if (checked && id != lastSelected_) {
            lastSelected_ = id;
            Q_EMIT selected(id);
        }
    });
}

int SegmentedChoice::selectedIndex() const
{
    // The group gives -1 when no segment is checked, as in an empty row.
    return group_->checkedId();
}

void SegmentedChoice::setSelectedIndex(int index)
{
    // An index without a button leaves the selection as it was.
    if (QAbstractButton* button = group_->button(index)) {
        lastSelected_ = index; // first: checking it reports nothing
        button->setChecked(true);
    }
}

QPushButton* SegmentedChoice::segmentButton(int index) const
{
    // Null when no segment has this index.
    return qobject_cast<QPushButton*>(group_->button(index));
}

int SegmentedChoice::count() const
{
    return static_cast<int>(group_->buttons().size());
}

} // namespace kavren
