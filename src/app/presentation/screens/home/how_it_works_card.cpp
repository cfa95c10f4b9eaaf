#include "presentation/screens/home/how_it_works_card.h"

#include "core/theme/theme_icon.h"
#include "presentation/screens/home/maker_banner.h"

#include <QBoxLayout>
#include <QLabel>
#include <QResizeEvent>

namespace kavren {

namespace {

constexpr int kStepsStretch = 11;
constexpr int kBannerStretch = 10;
constexpr int kNumberSize = 26;

struct Step {
    const char* number;
    const char* title;
    const char* text;
};

constexpr Step kSteps[] = {
    {"1", "Add your photo folders",
     "Go to Photo Library and select the folders on your computer or external hard drives where your studio "
     "archives are stored."},
    {"2", "Automatic photo scanning",
     "The application reads your folders in the background. Your original photos are never edited, moved, or "
     "deleted."},
    {"3", "Search by photo print",
     "Take a picture of it or upload it in Find Photo to retrieve the original high-resolution file in seconds."},
};

QWidget* makeStep(const Step& step, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* number = new QLabel(QString::fromUtf8(step.number), row);
    number->setProperty("stepNumber", true);
    number->setFixedSize(kNumberSize, kNumberSize);
    number->setAlignment(Qt::AlignCenter);
    auto* title = new QLabel(QString::fromUtf8(step.title), row);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto* text = new QLabel(QString::fromUtf8(step.text), row);
    text->setWordWrap(true);
    text->setProperty("secondaryText", true);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    lines->addWidget(title);
    lines->addWidget(text);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(number, 0, Qt::AlignTop);
    layout->addLayout(lines, 1);
    return row;
}

} // namespace

HowItWorksCard::HowItWorksCard(QWidget* parent) : QFrame(parent)
{
    setProperty("card", true);
    auto* bulb = new QLabel(this);
    bulb->setPixmap(themeIcon(QStringLiteral("lightbulb"), ColorRole::accent).pixmap(20));
    auto* heading = new QLabel(QStringLiteral("How It Works"), this);
    heading->setProperty("textStyle", QStringLiteral("sectionTitle"));
    auto* headingRow = new QHBoxLayout;
    headingRow->setSpacing(8);
    headingRow->addWidget(bulb);
    headingRow->addWidget(heading, 1);

    steps_ = new QWidget(this);
    auto* stepColumn = new QVBoxLayout(steps_);
    stepColumn->setContentsMargins(0, 0, 0, 0);
    stepColumn->setSpacing(16);
    for (const Step& step : kSteps)
        stepColumn->addWidget(makeStep(step, steps_));
    stepColumn->addStretch(1);
    banner_ = new MakerBanner(this);

    body_ = new QBoxLayout(QBoxLayout::LeftToRight);
    body_->setSpacing(20);
    body_->addWidget(steps_, kStepsStretch);
    body_->addWidget(banner_, kBannerStretch, Qt::AlignTop);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 20, 22, 20);
    column->setSpacing(16);
    column->addLayout(headingRow);
    column->addLayout(body_);
}

void HowItWorksCard::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    const bool sideBySide = event->size().width() >= kSideBySideFrom;
    if (sideBySide != sideBySide_)
        arrange(sideBySide);
}

void HowItWorksCard::arrange(bool sideBySide)
{
    sideBySide_ = sideBySide;
    body_->setDirection(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    body_->setStretch(0, sideBySide ? kStepsStretch : 0);
    body_->setStretch(1, sideBySide ? kBannerStretch : 0);
}

} // namespace kavren
