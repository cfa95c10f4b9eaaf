#include "presentation/screens/settings/image_model_card.h"

#include "application/health/health_controller.h"
#include "application/model/model_download_controller.h"
#include "application/settings/settings_controller.h"
#include "core/errors/error.h"
#include "core/utils/detached_task.h"
#include "presentation/widgets/model_download_box.h"

#include <QCoro/QCoroTask>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace kavren {

namespace {

// Saves the address; a refused one is shown instead of vanishing. The card may be gone by then.
QCoro::Task<> save(SettingsController& settings, QString address, QPointer<QLabel> error)
{
    QString refusal;
    try {
        auto saving = settings.setModelDownloadAddress(address);
        co_await std::move(saving);
    } catch (...) {
        refusal = errorText(std::current_exception());
    }
    if (!error)
        co_return;
    error->setText(refusal);
    error->setVisible(!refusal.isEmpty());
}

} // namespace

ImageModelCard::ImageModelCard(SettingsController& settings, HealthController& health, ModelDownloadController* download,
                               QWidget* parent)
    : QFrame(parent),
      settings_(settings),
      health_(health),
      download_(download),
      inUse_(new QLabel(this)),
      address_(new QLineEdit(this)),
      addressError_(new QLabel(this))
{
    setProperty("card", true);
    auto* title = new QLabel(QStringLiteral("Image Model"), this);
    title->setProperty("textStyle", QStringLiteral("sectionTitle"));
    inUse_->setWordWrap(true);
    inUse_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* addressLabel = new QLabel(QStringLiteral("Model download address"), this);
    auto* addressHint = new QLabel(QStringLiteral("A mirror to download the model from when the usual address is "
                                                  "blocked or slow. Leave empty for the usual address."),
                                   this);
    addressHint->setWordWrap(true);
    addressHint->setProperty("secondaryText", true);
    address_->setAccessibleName(addressLabel->text());
    address_->setClearButtonEnabled(true);
    if (download_)
        address_->setPlaceholderText(download_->entry().urls.value(0));
    addressLabel->setBuddy(address_);
    addressError_->setProperty("danger", true);
    addressError_->setWordWrap(true);
    addressError_->hide();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(8);
    column->addWidget(title);
    column->addWidget(inUse_);
    column->addSpacing(4);
    column->addWidget(addressLabel);
    column->addWidget(address_);
    column->addWidget(addressHint);
    column->addWidget(addressError_);
    if (download_) {
        downloadBox_ = new ModelDownloadBox(*download_, this);
        column->addSpacing(4);
        column->addWidget(downloadBox_);
        connect(download_, &ModelDownloadController::changed, this, &ImageModelCard::refresh);
    }
    connect(address_, &QLineEdit::editingFinished, this, &ImageModelCard::saveAddress);
    connect(&health_, &HealthController::changed, this, &ImageModelCard::refresh);
    refresh();
}

QString ImageModelCard::addressError() const { return addressError_->isHidden() ? QString() : addressError_->text(); }

void ImageModelCard::saveAddress()
{
    if (address_->text().trimmed() != settings_.modelDownloadAddress())
        startDetached(save(settings_, address_->text(), QPointer<QLabel>(addressError_)));
}

void ImageModelCard::refresh()
{
    const ModelSource& model = health_.modelSource();
    inUse_->setText(model.loadedPath ? QStringLiteral("In use: %1%2")
                                           .arg(*model.loadedPath,
                                                model.testModel ? QStringLiteral(" (%1)").arg(QString::fromUtf8(testModelNote))
                                                                : QString())
                                     : QStringLiteral("No image model — indexing and search are off"));
    if (!address_->hasFocus())
        address_->setText(settings_.modelDownloadAddress());
    if (downloadBox_) {
        using State = ModelDownloadController::State;
        const State state = download_->state();
        downloadBox_->setVisible(!model.loadedPath || model.testModel || state == State::loaded ||
                                 state == State::restartNeeded);
    }
}

} // namespace kavren
