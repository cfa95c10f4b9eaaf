#include "presentation/screens/health/maintenance_card.h"

#include "application/health/health_controller.h"
#include "core/theme/theme_icon.h"
#include "core/utils/detached_task.h"
#include "presentation/screens/health/health_texts.h"
#include "presentation/widgets/busy_button.h"

#include "presentation/widgets/monospace_font.h"
#include <QLabel>
#include <QVBoxLayout>

namespace kavren {

namespace {

QLabel* monospaceNote(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFont(monospaceFont());
    label->setProperty("secondaryText", true);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

MaintenanceCard::MaintenanceCard(HealthController& controller, QWidget* parent)
    : QFrame(parent), controller_(controller)
{
    setProperty("card", true);
    auto* title = new QLabel(QStringLiteral("Integrity & Maintenance"), this);
    title->setProperty("textStyle", QStringLiteral("sectionTitle"));
    auto* explanation = new QLabel(
        QStringLiteral("Reconcile database records against physical files to identify deleted or moved media."), this);
    explanation->setWordWrap(true);
    explanation->setProperty("secondaryText", true);

    reconcile_ = new BusyButton(QStringLiteral("Reconcile Missing Files"), QStringLiteral("folder"),
                                ColorRole::primary, this);
    reconcile_->setProperty("outlined", true);
    purge_ = new QPushButton(this);
    purge_->setProperty("outlined", true);
    purge_->setIcon(themeIcon(QStringLiteral("trash-2")));
    for (QPushButton* button : {static_cast<QPushButton*>(reconcile_), purge_})
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    buttons_ = new QBoxLayout(QBoxLayout::LeftToRight);
    buttons_->setSpacing(10);
    buttons_->addWidget(reconcile_);
    buttons_->addWidget(purge_);
    lastCheck_ = monospaceNote(this);

    auto* divider = new QFrame(this);
    divider->setProperty("divider", true);
    auto* modelLabel = new QLabel(QStringLiteral("Model"), this);
    modelLabel->setProperty("textStyle", QStringLiteral("caption"));
    modelLabel->setProperty("secondaryText", true);
    modelHeadline_ = new QLabel(this);
    modelHeadline_->setWordWrap(true);
    modelHeadline_->setAccessibleName(QStringLiteral("Model"));
    modelPaths_ = monospaceNote(this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(10);
    column->addWidget(title);
    column->addWidget(explanation);
    column->addLayout(buttons_);
    column->addWidget(lastCheck_);
    column->addWidget(divider);
    column->addWidget(modelLabel);
    column->addWidget(modelHeadline_);
    column->addWidget(modelPaths_);
    column->addStretch(1);

    connect(reconcile_, &QPushButton::clicked, this, [this] { startDetached(controller_.reconcileLibrary()); });
    connect(purge_, &QPushButton::clicked, this, [this] { startDetached(controller_.purgeDeleted()); });
    refresh();
}

void MaintenanceCard::refresh()
{
    reconcile_->setBusy(controller_.isReconciling());
    const int deleted = controller_.report().deletedCount;
    purge_->setVisible(deleted > 0);
    purge_->setText(QStringLiteral("Purge (%1)").arg(deleted));
    purge_->setAccessibleName(purge_->text());
    const auto& last = controller_.lastReconciliation();
    lastCheck_->setVisible(last.has_value());
    if (last)
        lastCheck_->setText(HealthTexts::lastCheckNote(*last));
    modelHeadline_->setText(HealthTexts::modelHeadline(controller_.modelSource(), controller_.modelFingerprint()));
    modelPaths_->setText(HealthTexts::modelPaths(controller_.modelSource()));
}

void MaintenanceCard::setCompact(bool compact)
{
    buttons_->setDirection(compact ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

} // namespace kavren
