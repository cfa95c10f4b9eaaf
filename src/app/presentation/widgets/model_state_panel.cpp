#include "presentation/widgets/model_state_panel.h"

#include "application/health/health_controller.h"
#include "application/model/model_download_controller.h"
#include "core/theme/theme_icon.h"
#include "core/utils/detached_task.h"
#include "presentation/widgets/model_download_box.h"
#include "presentation/widgets/model_places_text.h"
#include "presentation/widgets/monospace_font.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavren {

ModelStatePanel::ModelStatePanel(HealthController& health, ModelDownloadController* download, QWidget* parent)
    : QFrame(parent),
      health_(health),
      download_(download),
      headline_(new QLabel(this)),
      detail_(new QLabel(this)),
      places_(new QLabel(this)),
      installMessage_(new QLabel(this)),
      openFolder_(new QPushButton(themeIcon(QStringLiteral("folder-open")), QStringLiteral("Open Models Folder"), this)),
      install_(new QPushButton(themeIcon(QStringLiteral("file"), ColorRole::onPrimary), QStringLiteral("Install Model File…"),
                               this)),
      restart_(new QPushButton(themeIcon(QStringLiteral("rotate-cw"), ColorRole::onPrimary), QStringLiteral("Restart Now"),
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
    // With a download on offer, installing a file is the second way.
    install_->setProperty(download_ ? "outlined" : "primary", true);
    if (download_)
        install_->setIcon(themeIcon(QStringLiteral("file")));
    restart_->setProperty("primary", true);
    connect(openFolder_, &QPushButton::clicked, this, [this] { startDetached(health_.openModelFolder()); });
    connect(install_, &QPushButton::clicked, this, [this] { startDetached(health_.installModelFile()); });
    connect(restart_, &QPushButton::clicked, this, [this] { health_.restartProgram(); });

    icon_ = new QLabel(this);
    // Stacked until its width is known: side by side, the buttons would make the panel, and so a narrow
    // window, wider than it is before the first resize could stack them.
    buttons_ = new QBoxLayout(QBoxLayout::TopToBottom);
    buttons_->setSpacing(8);
    buttons_->addWidget(openFolder_);
    buttons_->addWidget(install_);
    buttons_->addWidget(restart_);
    buttons_->addStretch(1);
    auto* column = new QVBoxLayout;
    column->setSpacing(6);
    column->addWidget(headline_);
    column->addWidget(detail_);
    column->addWidget(places_);
    if (download_) {
        downloadBox_ = new ModelDownloadBox(*download_, this);
        column->addWidget(downloadBox_);
        connect(download_, &ModelDownloadController::changed, this, &ModelStatePanel::refresh);
    }
    column->addLayout(buttons_);
    column->addWidget(installMessage_);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    row->addWidget(icon_, 0, Qt::AlignTop);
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
    const auto downloadState = download_ ? download_->state() : ModelDownloadController::State::idle;
    const bool downloaded = downloadState == ModelDownloadController::State::loaded;
    const bool restartWaits =
        health_.isRestartOffered() || downloadState == ModelDownloadController::State::restartNeeded;
    QStringList details;
    if (restartWaits) {
        headline_->setText(QStringLiteral("Restart Kavren to start indexing"));
        details << QStringLiteral("The new model is in place; Kavren loads it when it starts again.");
    } else if (downloaded) {
        headline_->setText(QStringLiteral("Image model ready"));
    } else if (!model.loadedPath) {
        headline_->setText(QStringLiteral("No image model — indexing and search are off"));
        if (model.endedProgramPath)
            details << QStringLiteral("The model at %1 stopped Kavren while it was loading at an earlier start, so it "
                                      "was left out. Replace it: download the model or install a model file.")
                           .arg(*model.endedProgramPath);
        details << QStringLiteral("Kavren looks for clip_vit_b32.onnx in these places, in this order. %1")
                       .arg(download_ ? QStringLiteral("Download the model, put it into the models folder or install a "
                                                       "model file.")
                                      : QStringLiteral("Put the model into the models folder or install a model file."));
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
    icon_->setPixmap(themeIcon(downloaded ? QStringLiteral("circle-check") : QStringLiteral("triangle-alert")).pixmap(20, 20));
    detail_->setText(details.join(u'\n'));
    detail_->setVisible(!details.isEmpty());
    places_->setText(modelPlacesText(model));
    places_->setVisible(!model.loadedPath && !restartWaits && !downloaded);
    const bool offerModel = (!model.loadedPath || model.testModel) && !restartWaits && !downloaded;
    openFolder_->setVisible(offerModel);
    install_->setVisible(offerModel);
    install_->setEnabled(!health_.isInstallingModel() && !(download_ && download_->isBusy()));
    restart_->setVisible(health_.isRestartOffered());
    // The download's own restart button serves a downloaded model.
    if (downloadBox_)
        downloadBox_->setVisible(offerModel || downloaded || downloadState == ModelDownloadController::State::restartNeeded);
    installMessage_->setText(health_.modelInstallMessage().value_or(QString()));
    installMessage_->setVisible(health_.modelInstallMessage().has_value() && (offerModel || restartWaits));
    setVisible(offerModel || reembedding || restartWaits || downloaded);
}

} // namespace kavren
