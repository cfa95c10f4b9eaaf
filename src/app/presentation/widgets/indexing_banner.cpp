#include "presentation/widgets/indexing_banner.h"

#include "application/library/library_controller.h"
#include "core/theme/theme_icon.h"
#include "presentation/widgets/elided_label.h"
#include "presentation/widgets/progress_line.h"
#include "presentation/widgets/spinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavren {

namespace {
constexpr int kIndicatorSize = 22;
constexpr int kBarHeight = 8;
} // namespace

IndexingBanner::IndexingBanner(LibraryController& library, QWidget* parent) : QFrame(parent), library_(library)
{
    setProperty("card", true);
    setAccessibleName(QStringLiteral("Indexing progress"));

    indicator_ = new QStackedWidget(this);
    indicator_->setFixedSize(kIndicatorSize, kIndicatorSize);
    indicator_->addWidget(new Spinner(kIndicatorSize, ColorRole::accent, indicator_));
    auto* pauseIcon = new QLabel(indicator_);
    pauseIcon->setPixmap(themeIcon(QStringLiteral("pause"), ColorRole::secondaryText).pixmap(kIndicatorSize));
    indicator_->addWidget(pauseIcon);

    status_ = new ElidedLabel(QString(), 2, this);
    status_->setObjectName(QStringLiteral("bannerStatus"));
    status_->setProperty("textStyle", QStringLiteral("sectionTitle"));
    pausedBadge_ = new QLabel(QStringLiteral("PAUSED"), this);
    pausedBadge_->setObjectName(QStringLiteral("pausedBadge"));
    pausedBadge_->setProperty("badge", true);
    pausedBadge_->setProperty("textStyle", QStringLiteral("caption"));
    detail_ = new ElidedLabel(QString(), 1, this);
    detail_->setObjectName(QStringLiteral("bannerDetail"));
    detail_->setProperty("secondaryText", true);

    pauseResume_ = new QPushButton(this);
    pauseResume_->setProperty("outlined", true);
    cancel_ = new QToolButton(this);
    cancel_->setText(QStringLiteral("Cancel"));
    cancel_->setAccessibleName(QStringLiteral("Cancel"));
    cancel_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    cancel_->setProperty("iconButton", true);
    connect(pauseResume_, &QPushButton::clicked, this, [this] {
        if (state_.paused)
            library_.resumeIndexing();
        else
            library_.pauseIndexing();
    });
    connect(cancel_, &QToolButton::clicked, this, [this] { library_.cancelIndexing(); });
    controls_ = new QWidget(this);
    auto* controlsRow = new QHBoxLayout(controls_);
    controlsRow->setContentsMargins(0, 0, 0, 0);
    controlsRow->addWidget(pauseResume_);
    controlsRow->addWidget(cancel_);

    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(8);
    statusRow->addWidget(status_);
    statusRow->addWidget(pausedBadge_, 0, Qt::AlignTop);
    statusRow->addStretch(1);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    lines->addLayout(statusRow);
    lines->addWidget(detail_);

    topRow_ = new QHBoxLayout;
    topRow_->setSpacing(12);
    topRow_->addWidget(indicator_, 0, Qt::AlignTop);
    topRow_->addLayout(lines, 1);
    belowRow_ = new QHBoxLayout;
    belowRow_->addStretch(1);
    progress_ = new ProgressLine(kBarHeight, ColorRole::accent, this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(10);
    column->addLayout(topRow_);
    column->addLayout(belowRow_);
    column->addWidget(progress_);
    arrange(true);

    connect(&library_, &LibraryController::changed, this, &IndexingBanner::refresh);
    refresh();
}

void IndexingBanner::refresh()
{
    const IndexingProgress& progress = library_.progress();
    showState({library_.isIndexing(), library_.isPaused(), progress.percent(), progress.currentFileName});
}

void IndexingBanner::showState(const State& state)
{
    state_ = state;
    setVisible(state.running);
    if (!state.running)
        return;
    const int percent = static_cast<int>(state.percent * 100);
    status_->setText(state.paused ? QStringLiteral("Scanning paused (%1%)").arg(percent)
                                   : QStringLiteral("Scanning photos in background (%1%)").arg(percent));
    pausedBadge_->setVisible(state.paused);
    indicator_->setCurrentIndex(state.paused ? 1 : 0);
    const QString detail = state.paused ? QStringLiteral("Click Resume to continue indexing photos")
                                        : state.currentFileName.value_or(QString());
    detail_->setText(detail);
    detail_->setVisible(!detail.isEmpty());
    const QString action = state.paused ? QStringLiteral("Resume") : QStringLiteral("Pause");
    pauseResume_->setText(action);
    pauseResume_->setAccessibleName(action);
    pauseResume_->setIcon(themeIcon(state.paused ? QStringLiteral("play") : QStringLiteral("pause")));
    progress_->setShare(state.percent > 0 ? std::optional<double>(state.percent) : std::nullopt);
    progress_->setFill(state.paused ? ColorRole::secondaryText : ColorRole::accent);
}

QString IndexingBanner::statusText() const
{
    return status_->text();
}

QString IndexingBanner::detailText() const
{
    return detail_->isVisibleTo(this) ? detail_->text() : QString();
}

bool IndexingBanner::showsPausedBadge() const
{
    return pausedBadge_->isVisibleTo(this);
}

void IndexingBanner::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    if (!arrangedByOwnWidth_)
        return;
    const bool beside = event->size().width() >= kControlsBesideFrom;
    if (beside != controlsBeside_)
        arrange(beside);
}

void IndexingBanner::setControlsBeside(bool beside)
{
    arrangedByOwnWidth_ = false;
    if (beside != controlsBeside_)
        arrange(beside);
}

void IndexingBanner::arrange(bool beside)
{
    controlsBeside_ = beside;
    // Taken out first: a widget added while still in another layout makes Qt warn.
    topRow_->removeWidget(controls_);
    belowRow_->removeWidget(controls_);
    if (beside)
        topRow_->addWidget(controls_, 0, Qt::AlignVCenter);
    else
        belowRow_->addWidget(controls_);
}

} // namespace kavren
