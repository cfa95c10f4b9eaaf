#include "presentation/screens/search/stage_message.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kavren {

StageMessage::StageMessage(QWidget* picture, const QString& title, const QStringList& lines,
                           const std::vector<QWidget*>& buttons, QWidget* parent)
    : QWidget(parent), title_(new QLabel(title, this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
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
        line->setMaximumWidth(520);
        column->addWidget(line, 0, Qt::AlignHCenter);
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

QString StageMessage::title() const
{
    return title_->text();
}

} // namespace kavren
