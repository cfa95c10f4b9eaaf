#include "presentation/screens/search/camera_control_bar.h"

#include "core/theme/overlay_colors.h"
#include "core/theme/theme_icon.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>

namespace kavren {

namespace {
constexpr int kCameraNameWidth = 180; // longer names end with an ellipsis
}

CameraControlBar::CameraControlBar(QWidget* parent)
    : QFrame(parent), chooser_(new QComboBox(this)), capture_(new QPushButton(this)), file_(new QToolButton(this))
{
    setProperty("cameraBar", true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(8);
    chooser_->setAccessibleName(QStringLiteral("Camera"));
    chooser_->setVisible(false);
    row->addWidget(chooser_);
    capture_->setProperty("captureButton", true);
    capture_->setIcon(themeIcon(QStringLiteral("camera"), OverlayColors::backdrop()));
    capture_->setIconSize(QSize(18, 18));
    capture_->setCursor(Qt::PointingHandCursor);
    row->addWidget(capture_);
    file_->setProperty("cameraBar", true);
    file_->setIcon(themeIcon(QStringLiteral("folder"), OverlayColors::frame()));
    file_->setIconSize(QSize(20, 20));
    file_->setToolTip(QStringLiteral("Select Image File from Computer"));
    file_->setAccessibleName(file_->toolTip());
    file_->setCursor(Qt::PointingHandCursor);
    row->addWidget(file_);
    setCompact(false);

    connect(chooser_, &QComboBox::activated, this, &CameraControlBar::cameraChosen);
    connect(capture_, &QPushButton::clicked, this, &CameraControlBar::captureClicked);
    connect(file_, &QToolButton::clicked, this, &CameraControlBar::fileClicked);
}

void CameraControlBar::setCameras(const QStringList& names, int selectedIndex)
{
    if (names != names_) {
        names_ = names;
        chooser_->clear();
        const QFontMetrics metrics(chooser_->font());
        for (const QString& name : names) {
            chooser_->addItem(metrics.elidedText(name, Qt::ElideRight, kCameraNameWidth));
            chooser_->setItemData(chooser_->count() - 1, name, Qt::ToolTipRole);
        }
    }
    chooser_->setCurrentIndex(selectedIndex);
    chooser_->setVisible(names.size() > 1);
    adjustSize();
}

void CameraControlBar::setCompact(bool compact)
{
    capture_->setText(compact ? QStringLiteral("Capture") : QStringLiteral("Capture Photograph"));
    adjustSize();
}

} // namespace kavren
