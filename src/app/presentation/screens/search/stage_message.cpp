#include "presentation/screens/search/stage_message.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace kavren {

namespace {

constexpr int kMinimumSide = 16;
constexpr int kTextWidth = 520;

} // namespace

StageMessage::StageMessage(QWidget* picture, const QString& title, const QStringList& lines,
                           const std::vector<QWidget*>& buttons, QWidget* parent)
    : QWidget(parent), title_(new QLabel(title, this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kMinimumSide, kMinimumSide, kMinimumSide, kMinimumSide);
    column->setSpacing(10);
    column->addStretch();
    picture->setParent(this);
    column->addWidget(picture, 0, Qt::AlignHCenter);
    column->addSpacing(6);
    title_->setProperty("textStyle", "sectionTitle");
    title_->setAlignment(Qt::AlignCenter);
    title_->setWordWrap(true);
    column->addWidget(title_);
    for (const QString& text : lines) {
        auto* line = new QLabel(text, this);
        line->setProperty("secondaryText", true);
        line->setAlignment(Qt::AlignCenter);
        line->setWordWrap(true);
        column->addWidget(line);
        lines_.push_back(line);
    }
    if (!buttons.empty()) {
        column->addSpacing(10);
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        row->addStretch();
        for (QWidget* button : buttons)
            row->addWidget(button);
        row->addStretch();
        column->addLayout(row);
    }
    column->addStretch();
}

void StageMessage::resizeEvent(QResizeEvent* event)
{
    // The lines keep their readable width through the side margins: a wrapped label given a
    // width by an alignment would be measured for another width and cut off.
    const int side = std::max(kMinimumSide, (width() - kTextWidth) / 2);
    layout()->setContentsMargins(side, kMinimumSide, side, kMinimumSide);
    QWidget::resizeEvent(event);
}

void StageMessage::setLine(std::size_t index, const QString& text)
{
    lines_.at(index)->setText(text);
}

QString StageMessage::line(std::size_t index) const
{
    return lines_.at(index)->text();
}

QString StageMessage::title() const
{
    return title_->text();
}

void StageMessage::setTitle(const QString& text)
{
    title_->setText(text);
}

} // namespace kavren
