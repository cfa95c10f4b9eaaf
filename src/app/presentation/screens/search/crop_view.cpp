#include "presentation/screens/search/crop_view.h"

#include "application/search/search_controller.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_icon.h"
#include "core/utils/detached_task.h"
#include "presentation/screens/search/crop_area.h"
#include "presentation/screens/search/crop_toolbar.h"
#include "presentation/screens/search/interactive_crop_overlay.h"
#include "presentation/screens/search/stage_message.h"
#include "presentation/screens/search/warning_line.h"
#include "presentation/widgets/compact_arrangement.h"
#include "presentation/widgets/spinner.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace kavren {

CropView::CropView(PhotoSearchController& controller, ImageLoader& images, QWidget* parent)
    : QWidget(parent),
      controller_(controller),
      pages_(new QStackedLayout(this)),
      return_(new QPushButton(QStringLiteral("Return to Capture"))),
      toolbar_(new CropToolbar),
      blurWarning_(new WarningLine(QStringLiteral("The picture is blurry \u2014 hold the print still and retake"))),
      area_(new CropArea(images)),
      back_(new QPushButton(themeIcon(QStringLiteral("arrow-left")), QString())),
      gap_(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum)),
      search_(new QPushButton)
{
    spinning_.setInterval(Spinner::kStepInterval);
    auto* missingIcon = new QLabel;
    missingIcon->setPixmap(themeIcon(QStringLiteral("image-off"), ColorRole::secondaryText).pixmap(56, 56));
    unavailable_ = new StageMessage(missingIcon, QStringLiteral("Image not available for cropping."), {}, {return_});

    editor_ = new QWidget;
    auto* column = new QVBoxLayout(editor_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(toolbar_);
    column->addWidget(blurWarning_);
    blurWarning_->hide();
    column->addWidget(area_, 1);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(10);
    back_->setCursor(Qt::PointingHandCursor);
    back_->setAccessibleName(QStringLiteral("Retake / Select Another"));
    back_->setToolTip(back_->accessibleName());
    search_->setProperty("primary", true);
    search_->setCursor(Qt::PointingHandCursor);
    actions->addWidget(back_);
    actions->addItem(gap_);
    actions->addWidget(search_);
    column->addLayout(actions);

    pages_->addWidget(editor_);
    pages_->addWidget(unavailable_);

    connect(return_, &QPushButton::clicked, this, [this] { controller_.backToCapture(); });
    connect(back_, &QPushButton::clicked, this, [this] { controller_.backToCapture(); });
    connect(search_, &QPushButton::clicked, this, [this] { startDetached(controller_.executeSearch()); });
    connect(toolbar_, &CropToolbar::presetChosen, this,
            [this](const AspectRatioPreset& preset) { controller_.setPreset(preset); });
    connect(toolbar_, &CropToolbar::rotateClicked, this, [this] { controller_.rotate(); });
    connect(toolbar_, &CropToolbar::resetClicked, this, [this] { controller_.resetCrop(); });
    connect(toolbar_, &CropToolbar::autoBoundaryClicked, this,
            [this] { startDetached(controller_.detectCropBoundary()); });
    connect(area_->overlay(), &InteractiveCropOverlay::changed, this,
            [this](const CropRect& rect) { controller_.updateCropRect(rect); });
    connect(area_->overlay(), &InteractiveCropOverlay::quadChanged, this,
            [this](const CropQuad& quad) { controller_.updateCropQuad(quad); });
    connect(area_, &CropArea::stateChanged, this, [this] {
        showPage();
        showSearchState();
    });
    connect(&spinning_, &QTimer::timeout, this, [this] {
        spinAngle_ = (spinAngle_ + Spinner::kStepDegrees) % 360;
        showSearchState();
    });
    arrangement_ = new CompactArrangement(*this, kCompactBelow, [this](bool compact) { arrange(compact); });
    arrange(false);
}

bool CropView::isCompact() const
{
    return arrangement_->isCompact();
}

bool CropView::showsUnavailable() const
{
    return pages_->currentWidget() == unavailable_;
}

void CropView::refresh()
{
    const auto& path = controller_.capturedImagePath();
    fileExists_ = path && QFileInfo(*path).isFile();
    if (fileExists_) {
        area_->setImage(*path);
        area_->setRotation(controller_.rotation());
        area_->overlay()->setCropRect(controller_.crop().rect());
        area_->overlay()->setCropQuad(controller_.crop().quad());
        // The free preset edits the print's corners; a ratio preset keeps the crop a rectangle.
        area_->overlay()->setCornersEditable(!controller_.selectedPreset().ratio.has_value());
        toolbar_->setSelectedPreset(controller_.selectedPreset());
    }
    blurWarning_->setVisible(fileExists_ && controller_.isStillBlurry());
    showPage();
    showSearchState();
}

void CropView::showPage()
{
    const bool decodable = fileExists_ && area_->state() != CropArea::State::failed;
    pages_->setCurrentWidget(decodable ? editor_ : static_cast<QWidget*>(unavailable_));
}

void CropView::showSearchState()
{
    const bool searching = controller_.isSearching();
    search_->setEnabled(!searching && !showsUnavailable() && area_->state() == CropArea::State::ready);
    if (searching) {
        search_->setText(isCompact() ? QStringLiteral("Searching...") : QStringLiteral("Searching Archives..."));
        search_->setIcon(QIcon(Spinner::frame(16, spinAngle_, AppTheme::color(ColorRole::secondaryText),
                                              devicePixelRatioF())));
    } else {
        search_->setText(QStringLiteral("Search Archives"));
        search_->setIcon(isCompact() ? QIcon() : themeIcon(QStringLiteral("search"), ColorRole::onPrimary));
    }
    if (searching && !spinning_.isActive())
        spinning_.start();
    else if (!searching)
        spinning_.stop();
}

void CropView::arrange(bool compact)
{
    toolbar_->setCompact(compact);
    back_->setText(compact ? QString() : QStringLiteral("Retake / Select Another"));
    back_->setProperty("outlined", true);
    gap_->changeSize(0, 0, compact ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Minimum);
    search_->setSizePolicy(compact ? QSizePolicy::Expanding : QSizePolicy::Preferred, QSizePolicy::Fixed);
    if (auto* row = back_->parentWidget()->layout())
        row->invalidate();
    showSearchState();
}

} // namespace kavren
