#include "presentation/screens/search/crop_toolbar.h"

#include "core/theme/theme_icon.h"
#include "core/theme/theme_property.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

namespace kavren {

namespace {

QToolButton* iconButton(const QString& icon, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setProperty("iconButton", true);
    button->setIcon(themeIcon(icon));
    button->setIconSize(QSize(18, 18));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

void setTip(QToolButton* button, const QString& tip)
{
    button->setToolTip(tip);
    button->setAccessibleName(tip);
}

} // namespace

CropToolbar::CropToolbar(QWidget* parent)
    : QFrame(parent),
      grid_(new QGridLayout(this)),
      label_(new QLabel(this)),
      chips_(new QScrollArea(this)),
      autoBoundary_(new QPushButton(themeIcon(QStringLiteral("crop")), QStringLiteral("Auto Boundary"), this)),
      rotate_(iconButton(QStringLiteral("rotate-cw"), this)),
      reset_(iconButton(QStringLiteral("maximize"), this))
{
    setProperty("tinted", true);
    grid_->setContentsMargins(10, 8, 10, 8);
    grid_->setHorizontalSpacing(8);
    grid_->setVerticalSpacing(8);
    label_->setProperty("secondaryText", true);

    auto* strip = new QWidget;
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    for (const AspectRatioPreset& preset : aspectRatioPresets()) {
        auto* chip = new QPushButton(preset.label, strip);
        chip->setProperty("presetChip", "unselected");
        chip->setCursor(Qt::PointingHandCursor);
        connect(chip, &QPushButton::clicked, this, [this, preset] {
            if (preset.label != selected_)
                Q_EMIT presetChosen(preset);
        });
        chipButtons_.push_back(chip);
        row->addWidget(chip);
    }
    row->addStretch();
    chips_->setWidget(strip);
    chips_->setAccessibleName(QStringLiteral("Aspect ratio presets"));
    // Its scroll bar stands out from the tinted toolbar: chips beyond the edge can be found.
    chips_->setProperty("chipStrip", true);
    chips_->setWidgetResizable(true);
    chips_->setFrameShape(QFrame::NoFrame);
    chips_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chips_->setFixedHeight(strip->sizeHint().height() + 12);

    autoBoundary_->setProperty("outlined", true);
    autoBoundary_->setCursor(Qt::PointingHandCursor);
    setTip(rotate_, QStringLiteral("Rotate 90°"));
    connect(autoBoundary_, &QPushButton::clicked, this, &CropToolbar::autoBoundaryClicked);
    connect(rotate_, &QToolButton::clicked, this, &CropToolbar::rotateClicked);
    connect(reset_, &QToolButton::clicked, this, &CropToolbar::resetClicked);
    setCompact(false);
}

void CropToolbar::setSelectedPreset(const AspectRatioPreset& preset)
{
    selected_ = preset.label;
    for (QPushButton* chip : chipButtons_)
        setThemeProperty(chip, "presetChip", chip->text() == selected_ ? "selected" : "unselected");
}

void CropToolbar::setCompact(bool compact)
{
    if (arranged_ && compact == compact_)
        return;
    arranged_ = true;
    compact_ = compact;
    for (QWidget* widget : std::initializer_list<QWidget*>{label_, chips_, autoBoundary_, rotate_, reset_})
        grid_->removeWidget(widget);
    for (int column = 0; column < 5; ++column)
        grid_->setColumnStretch(column, 0);
    label_->setText(compact ? QStringLiteral("Preset: ") : QStringLiteral("Crop Preset:"));
    setTip(reset_, compact ? QStringLiteral("Reset Crop") : QStringLiteral("Reset Crop to Full Frame"));
    if (compact) {
        grid_->addWidget(label_, 0, 0);
        grid_->addWidget(chips_, 0, 1, 1, 4);
        grid_->addWidget(autoBoundary_, 1, 0, 1, 2, Qt::AlignLeft);
        grid_->addWidget(rotate_, 1, 3);
        grid_->addWidget(reset_, 1, 4);
        grid_->setColumnStretch(2, 1);
    } else {
        grid_->addWidget(label_, 0, 0);
        grid_->addWidget(chips_, 0, 1);
        grid_->addWidget(autoBoundary_, 0, 2);
        grid_->addWidget(rotate_, 0, 3);
        grid_->addWidget(reset_, 0, 4);
        grid_->setColumnStretch(1, 1);
    }
}

QPushButton* CropToolbar::chip(const QString& label) const
{
    for (QPushButton* chip : chipButtons_)
        if (chip->text() == label)
            return chip;
    return nullptr;
}

} // namespace kavren
