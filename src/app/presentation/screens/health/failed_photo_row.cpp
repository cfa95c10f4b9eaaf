#include "presentation/screens/health/failed_photo_row.h"

#include "core/errors/user_message.h"
#include "core/theme/theme_icon.h"
#include "domain/entities/photo.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavren {

FailedPhotoRow::FailedPhotoRow(std::function<void(qint64 id)> onRetry, QWidget* parent) : QWidget(parent)
{
    divider_ = new QFrame(this);
    divider_->setProperty("divider", true);
    name_ = new QLabel(this);
    QFont bold = name_->font();
    bold.setBold(true);
    name_->setFont(bold);
    name_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    message_ = new QLabel(this);
    message_->setWordWrap(true);
    message_->setProperty("secondaryText", true);
    message_->setProperty("textStyle", QStringLiteral("caption"));
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    retry_ = new QToolButton(this);
    retry_->setText(QStringLiteral("Retry"));
    retry_->setAccessibleName(QStringLiteral("Retry"));
    retry_->setIcon(themeIcon(QStringLiteral("refresh-cw")));
    retry_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    retry_->setProperty("iconButton", true);
    retry_->setCursor(Qt::PointingHandCursor);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(name_);
    texts->addWidget(message_);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addLayout(texts, 1);
    row->addWidget(retry_, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(divider_);
    column->addLayout(row);

    connect(retry_, &QToolButton::clicked, this, [this, onRetry = std::move(onRetry)] {
        if (id_)
            onRetry(*id_);
    });
}

void FailedPhotoRow::showPhoto(const Photo& photo, bool firstRow)
{
    id_ = photo.id;
    divider_->setVisible(!firstRow);
    name_->setText(photo.fileName);
    message_->setText(photo.errorMessage ? userMessage(*photo.errorMessage) : QStringLiteral("Unknown error"));
    retry_->setEnabled(id_.has_value());
    retry_->setAccessibleName(QStringLiteral("Retry ") + photo.fileName);
}

} // namespace kavren
