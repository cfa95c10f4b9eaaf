#include "presentation/screens/search/search_result_card.h"

#include "application/search/match_ranking.h"
#include "application/search/search_controller.h"
#include "core/theme/overlay_colors.h"
#include "core/theme/theme_icon.h"
#include "core/utils/detached_task.h"
#include "presentation/screens/search/match_texts.h"
#include "presentation/screens/search/result_picture.h"
#include "presentation/widgets/elided_label.h"
#include "presentation/widgets/image_loader.h"

#include <QDir>
#include <QFileInfo>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavren {

namespace {

bool isFile(const std::optional<QString>& path)
{
    return path && !path->isEmpty() && QFileInfo(*path).isFile();
}

// The match says it is the exact original; a similar photo that scores as high as a match needs,
// why it is none; any other photo beside it, how many points agreed.
QString verificationOf(const SearchResult& result, SearchResultCard::Role role)
{
    if (role == SearchResultCard::Role::match && result.verified)
        return matchtexts::exactOriginal(result.matchingPoints);
    if (role == SearchResultCard::Role::similar && result.confidence >= MatchRanking::kMinimumConfidence)
        return matchtexts::notAMatch(result.matchingPoints);
    return result.matchingPoints > 0 ? matchtexts::matchingPoints(result.matchingPoints) : QString();
}

QString nativePath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

SearchResultCard::SearchResultCard(SearchResult result, PhotoSearchController& controller, ImageLoader& images,
                                   Role role, QWidget* parent)
    : QFrame(parent),
      result_(std::move(result)),
      controller_(controller),
      picture_(new ResultPicture(ResultPicture::Fit::fill, this)),
      name_(new ElidedLabel(result_.fileName, 1, this)),
      folder_(new ElidedLabel(nativePath(QFileInfo(result_.filePath).path()), 1, this)),
      verification_(new ElidedLabel(verificationOf(result_, role), 2, this)),
      open_(new QPushButton(themeIcon(QStringLiteral("external-link")), QStringLiteral("Open Original"), this)),
      copyPath_(new QToolButton(this)),
      reveal_(new QToolButton(this))
{
    const bool match = role == Role::match;
    // A match verification confirmed below the threshold is as much the match as a high score.
    const bool best = match && (result_.confidence >= matchtexts::kCardBestFrom || result_.verified);
    badge_ = match ? matchtexts::cardBadge(result_.confidence) : matchtexts::percent(result_.confidence) + QLatin1Char('%');
    setProperty("matchCard", best ? "best" : "other");
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(result_.fileName);
    describe();
    if (best) {
        auto* raised = new QGraphicsDropShadowEffect(this);
        raised->setBlurRadius(18);
        raised->setOffset(0, 4);
        raised->setColor(OverlayColors::frameShadow());
        setGraphicsEffect(raised);
    }

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(best ? 2 : 1, best ? 2 : 1, best ? 2 : 1, 8);
    column->setSpacing(6);
    picture_->setCornerRadius(10);
    picture_->setBadge(badge_, best);
    column->addWidget(picture_, 1);
    auto* details = new QVBoxLayout;
    details->setContentsMargins(10, 2, 6, 0);
    details->setSpacing(2);
    QFont bold = name_->font();
    bold.setBold(true);
    name_->setFont(bold);
    for (ElidedLabel* label : {name_, folder_}) {
        label->setElideMode(Qt::ElideMiddle);
        label->setToolTip(nativePath(result_.filePath));
        details->addWidget(label);
    }
    folder_->setProperty("secondaryText", true);
    folder_->setProperty("textStyle", "caption");
    verification_->setProperty("secondaryText", true);
    verification_->setVisible(!verification_->text().isEmpty());
    details->addWidget(verification_);
    details->addLayout(buildActions());
    column->addLayout(details);
    loadPicture(images);
}

QHBoxLayout* SearchResultCard::buildActions()
{
    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(0, 0, 0, 0);
    open_->setProperty("textButton", true);
    open_->setCursor(Qt::PointingHandCursor);
    reveal_->setProperty("iconButton", true);
    reveal_->setIcon(themeIcon(QStringLiteral("folder-open")));
    reveal_->setToolTip(QStringLiteral("Open in File Explorer"));
    reveal_->setAccessibleName(reveal_->toolTip());
    reveal_->setCursor(Qt::PointingHandCursor);
    copyPath_->setProperty("iconButton", true);
    copyPath_->setIcon(themeIcon(QStringLiteral("copy")));
    copyPath_->setToolTip(QStringLiteral("Copy Path"));
    copyPath_->setAccessibleName(copyPath_->toolTip());
    copyPath_->setCursor(Qt::PointingHandCursor);
    actions->addWidget(open_);
    actions->addStretch();
    actions->addWidget(copyPath_);
    actions->addWidget(reveal_);
    connect(copyPath_, &QToolButton::clicked, this, [this] {
        controller_.originals().copyPath(result_.filePath);
        Q_EMIT pathCopied();
    });
    connect(open_, &QPushButton::clicked, this, [this] { startDetached(controller_.originals().open(result_.filePath)); });
    connect(reveal_, &QToolButton::clicked, this,
            [this] { startDetached(controller_.originals().reveal(result_.filePath)); });
    return actions;
}

void SearchResultCard::loadPicture(ImageLoader& images)
{
    if (isFile(result_.thumbnailPath))
        source_ = *result_.thumbnailPath;
    else if (isFile(result_.filePath))
        source_ = result_.filePath;
    if (source_.isEmpty())
        return;
    connect(&images, &ImageLoader::loaded, this, [this](const ImageRequest& request, const QImage& image) {
        if (request == ImageRequest{source_, kPictureWidth})
            picture_->setImage(image);
    });
    images.request(ImageRequest{source_, kPictureWidth});
}

void SearchResultCard::describe()
{
    QStringList parts{badge_};
    if (!verification_->text().isEmpty())
        parts << verification_->text();
    parts << nativePath(result_.filePath);
    setAccessibleDescription(parts.join(QStringLiteral(" \u00B7 ")));
}

void SearchResultCard::explainChosenByPoints()
{
    if (!result_.verified)
        return;
    verification_->setText(matchtexts::chosenByPoints(result_.matchingPoints));
    describe();
}

QString SearchResultCard::verificationText() const
{
    return verification_->text();
}

QString SearchResultCard::folderText() const
{
    return folder_->text();
}

void SearchResultCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        event->accept();
        Q_EMIT detailRequested(result_);
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

} // namespace kavren
