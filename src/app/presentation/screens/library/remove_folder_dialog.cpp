#include "presentation/screens/library/remove_folder_dialog.h"

#include "core/theme/theme_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavren {

namespace {
constexpr int kIconSize = 22;
constexpr int kWidth = 460;
} // namespace

RemoveFolderDialog::RemoveFolderDialog(const QString& path, QWidget* parent) : QDialog(parent)
{
    const QString title = QStringLiteral("Remove Folder?");
    setWindowTitle(title);
    setAccessibleName(title);
    setModal(true);
    setMinimumWidth(std::min(kWidth, parent ? parent->width() - 32 : kWidth));
    setMaximumWidth(kWidth);

    auto* icon = new QLabel(this);
    icon->setPixmap(themeIcon(QStringLiteral("triangle-alert"), ColorRole::destructive).pixmap(kIconSize));
    auto* heading = new QLabel(title, this);
    heading->setProperty("textStyle", QStringLiteral("sectionTitle"));
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    titleRow->addWidget(icon);
    titleRow->addWidget(heading, 1);

    auto* question = new QLabel(QStringLiteral("Are you sure you want to remove this folder from monitored library?"), this);
    question->setWordWrap(true);
    auto* pathBox = new QLabel(path, this);
    pathBox->setObjectName(QStringLiteral("folderPath"));
    pathBox->setProperty("monospace", true);
    pathBox->setWordWrap(true);
    pathBox->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* note = new QLabel(QStringLiteral("Your original photo files on your drive will remain completely untouched. "
                                           "This only stops Kavren from monitoring this path."),
                            this);
    note->setWordWrap(true);
    note->setProperty("secondaryText", true);
    note->setProperty("textStyle", QStringLiteral("caption"));

    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setProperty("outlined", true);
    auto* remove = new QPushButton(QStringLiteral("Remove Folder"), this);
    remove->setProperty("primary", true);
    remove->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(remove, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(remove);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 20);
    column->setSpacing(14);
    column->addLayout(titleRow);
    column->addWidget(question);
    column->addWidget(pathBox);
    column->addWidget(note);
    column->addLayout(buttons);
}

} // namespace kavren
