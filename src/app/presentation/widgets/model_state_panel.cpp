#include "presentation/widgets/model_state_panel.h"

#include "application/health/health_controller.h"
#include "core/theme/theme_icon.h"
#include "core/utils/detached_task.h"
#include "presentation/widgets/model_places_text.h"
#include "presentation/widgets/monospace_font.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavren {

ModelStatePanel::ModelStatePanel(HealthController& health, QWidget* parent)
    : QFrame(parent),
      health_(health),
      headline_(new QLabel(this)),
      detail_(new QLabel(this)),
      places_(new QLabel(this)),
      installMessage_(new QLabel(this)),
      openFolder_(new QPushButton(themeIcon(QStringLiteral("folder-open")), QStringLiteral("Open Models Folder"), this)),
      install_(new QPushButton(themeIcon(QStringLiteral("file"), ColorRole::onPrimary), QStringLiteral("Install Model File…"),
                               this))
{
    setObjectName(QStringLiteral("modelStatePanel"));
    setProperty("banner", true);
    headline_->setProperty("textStyle", QStringLiteral("sectionTitle"));
    headline_->setWordWrap(true);
    headline_->setAccessibleName(QStringLiteral("Image model"));
    for (QLabel* label : {detail_, places_, installMessage_})
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    detail_->setWordWrap(true);
    installMessage_->setWordWrap(true);
    // One place a line, each kept whole in height: a narrow screen cuts the lines at the right instead
    // of squeezing the list under the buttons.
    places_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
    places_->setFont(monospaceFont());
    places_->setProperty("secondaryText", true);
    openFolder_->setProperty("outlined", true);
    install_->setProperty("primary", true);
    connect(openFolder_, &QPushButton::clicked, this, [this] { startDetached(health_.openModelFolder()); });
    connect(install_, &QPushButton::clicked, this, [this] { startDetached(health_.installModelFile()); });

    auto* icon = new QLabel(this);
    icon->setPixmap(themeIcon(QStringLiteral("triangle-alert")).pixmap(20, 20));
    // Stacked until its width is known: side by side, the buttons would make the panel, and so a narrow
    // window, wider than it is before the first resize could stack them.
    buttons_ = new QBoxLayout(QBoxLayout::TopToBottom);
    buttons_->setSpacing(8);
    buttons_->addWidget(openFolder_);
    buttons_->addWidget(install_);
    buttons_->addStretch(1);
    auto* column = new QVBoxLayout;
    column->setSpacing(6);
    column->addWidget(headline_);
    column->addWidget(detail_);
    column->addWidget(places_);
    column->addLayout(buttons_);
    column->addWidget(installMessage_);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addLayout(column, 1);

    connect(&health_, &HealthController::changed, this, &ModelStatePanel::refresh);
    refresh();
}

QString ModelStatePanel::headline() const { return headline_->text(); }

QString ModelStatePanel::detail() const { return detail_->text(); }

QString ModelStatePanel::searchedPlaces() const { return places_->isHidden() ? QString() : places_->text(); }

void ModelStatePanel::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    // How many photos still wait for their new vectors is part of the health report. A stand-in model
    // is announced as such whatever the report says, so it needs none.
    const ModelSource& model = health_.modelSource();
    if (!reportRequested_ && model.loadedPath && !model.testModel) {
        reportRequested_ = true;
        startDetached(health_.loadHealthReport());
    }
}

void ModelStatePanel::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    buttons_->setDirection(width() >= kButtonsSideBySideFrom ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

void ModelStatePanel::refresh()
{
    const ModelSource& model = health_.modelSource();
    const IndexHealthReport& report = health_.report();
    const bool reembedding = model.loadedPath && report.reembedCount > 0;
    QStringList details;
    if (!model.loadedPath) {
        headline_->setText(QStringLiteral("No image model — indexing and search are off"));
        details << QStringLiteral("Kavren looks for clip_vit_b32.onnx in these places, in this order. Put the model "
                                  "into the models folder or install a model file, then restart Kavren.");
    } else if (model.testModel) {
        const QString note = QString::fromUtf8(testModelNote);
        headline_->setText(note.left(1).toUpper() + note.mid(1));
        details << QStringLiteral("The loaded model is a generated stand-in for tests (%1). Install the real CLIP "
                                  "model to find photos.")
                       .arg(*model.loadedPath);
    } else if (reembedding) {
        headline_->setText(QStringLiteral("Embedding the photos again for the new model"));
    }
    if (reembedding)
        details << QStringLiteral("%1 of %2 photos done; searches cover only those until all are done.")
                       .arg(report.indexedCount - report.reembedCount)
                       .arg(report.indexedCount);
    detail_->setText(details.join(u'\n'));
    places_->setText(modelPlacesText(model));
    places_->setVisible(!model.loadedPath);
    const bool offerModel = !model.loadedPath || model.testModel;
    openFolder_->setVisible(offerModel);
    install_->setVisible(offerModel);
    install_->setEnabled(!health_.isInstallingModel());
    installMessage_->setText(health_.modelInstallMessage().value_or(QString()));
    installMessage_->setVisible(offerModel && health_.modelInstallMessage().has_value());
    setVisible(offerModel || reembedding);
}

} // namespace kavren
