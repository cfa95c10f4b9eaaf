#include "presentation/screens/search/search_result_card.h"

#include "application/search/search_controller.h"
#include "core/theme/overlay_colors.h"
#include "core/theme/theme_icon.h"
#include "core/utils/detached_task.h"
#include "presentation/screens/search/match_texts.h"
#include "presentation/screens/search/result_picture.h"
#include "presentation/widgets/elided_label.h"
#include "presentation/widgets/image_loader.h"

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

// The match says it is the exact original; a photo beside it says only how many points agreed.
QString verificationOf(const SearchResult& result, SearchResultCard::Role role)
{
    if (role == SearchResultCard::Role::match && result.verified)
        return matchtexts::exactOriginal(result.matchingPoints);
    return result.matchingPoints > 0 ? matchtexts::matchingPoints(result.matchingPoints) : QString();
}

} // namespace

SearchResultCard::SearchResultCard(SearchResult result, PhotoSearchController& controller, ImageLoader& images,
                                   Role role, QWidget* parent)
    : QFrame(parent),
      result_(std::move(result)),
      controller_(controller),
      picture_(new ResultPicture(ResultPicture::Fit::fill, this)),
      name_(new ElidedLabel(result_.fileName, 1, this)),
      verification_(new ElidedLabel(verificationOf(result_, role), 1, this)),
      open_(new QPushButton(themeIcon(QStringLiteral("external-link")), QStringLiteral("Open Original"), this)),
      reveal_(new QToolButton(this))
{
    const bool match = role == Role::match;
    // A match verification confirmed below the threshold is as much the match as a high score.
    const bool best = match && (result_.confidence >= matchtexts::kCardBestFrom || result_.verified);
    const QString badge = match ? matchtexts::cardBadge(result_.confidence)
                                : matchtexts::percent(result_.confidence) + QLatin1Char('%');
    setProperty("matchCard", best ? "best" : "other");
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(result_.fileName);
    setAccessibleDescription(verification_->text().isEmpty() ? badge
                                                              : badge + QStringLiteral(" \u00B7 ") + verification_->text());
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
    picture_->setBadge(badge, best);
    column->addWidget(picture_, 1);
    auto* details = new QVBoxLayout;
    details->setContentsMargins(10, 2, 6, 0);
    details->setSpacing(2);
    QFont bold = name_->font();
    bold.setBold(true);
    name_->setFont(bold);
    details->addWidget(name_);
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
    actions->addWidget(open_);
    actions->addStretch();
    actions->addWidget(reveal_);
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

QString SearchResultCard::verificationText() const
{
    return verification_->text();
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
