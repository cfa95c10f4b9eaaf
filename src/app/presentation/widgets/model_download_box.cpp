#include "presentation/widgets/model_download_box.h"

#include "application/model/model_download_controller.h"
#include "core/theme/theme_icon.h"
#include "core/utils/detached_task.h"

#include <QBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace kavren {

namespace {

using State = ModelDownloadController::State;

QString megabytes(qint64 bytes) { return QStringLiteral("%1 MB").arg(qMax<qint64>(0, qRound64(double(bytes) / 1e6))); }

QString duration(qint64 seconds)
{
    if (seconds < 60)
        return QStringLiteral("%1 s").arg(seconds);
    if (seconds < 3600)
        return QStringLiteral("%1 min").arg((seconds + 30) / 60);
    return QStringLiteral("%1 h %2 min").arg(seconds / 3600).arg((seconds % 3600 + 30) / 60);
}

QString progressText(const ModelDownloadController& controller)
{
    const ModelDownloadProgress& progress = controller.progress();
    QString text = progress.total > 0 ? QStringLiteral("%1 of %2").arg(megabytes(progress.received), megabytes(progress.total))
                                      : megabytes(progress.received);
    if (controller.state() != State::downloading)
        return text;
    text += QStringLiteral(" · %1/s").arg(QStringLiteral("%1 MB").arg(progress.bytesPerSecond / 1e6, 0, 'f', 1));
    if (const auto left = controller.secondsLeft())
        text += QStringLiteral(" · %1 left").arg(duration(*left));
    return text;
}

QString statusFor(const ModelDownloadController& controller)
{
    switch (controller.state()) {
    case State::idle: return {};
    case State::downloading: return QStringLiteral("Downloading the image model: ") + progressText(controller);
    case State::checking: return QStringLiteral("Checking the downloaded model…");
    case State::loading: return QStringLiteral("Loading the model…");
    case State::paused: return QStringLiteral("Download paused at ") + progressText(controller);
    case State::failed: return QStringLiteral("The download did not finish.");
    case State::loaded: return QStringLiteral("The image model is downloaded, checked and loaded. Indexing has started.");
    case State::restartNeeded: return QStringLiteral("Restart Kavren to start indexing");
    }
    return {};
}

} // namespace

ModelDownloadBox::ModelDownloadBox(ModelDownloadController& download, QWidget* parent)
    : QWidget(parent),
      controller_(download),
      download_(new QPushButton(themeIcon(QStringLiteral("download"), ColorRole::onPrimary), QString(), this)),
      pause_(new QPushButton(themeIcon(QStringLiteral("pause")), QStringLiteral("Pause"), this)),
      cancel_(new QPushButton(themeIcon(QStringLiteral("x")), QStringLiteral("Cancel"), this)),
      restart_(new QPushButton(themeIcon(QStringLiteral("rotate-cw"), ColorRole::onPrimary), QStringLiteral("Restart Now"),
                               this)),
      bar_(new QProgressBar(this)),
      status_(new QLabel(this)),
      failure_(new QLabel(this)),
      origin_(new QLabel(this))
{
    setObjectName(QStringLiteral("modelDownloadBox"));
    download_->setProperty("primary", true);
    restart_->setProperty("primary", true);
    pause_->setProperty("outlined", true);
    cancel_->setProperty("outlined", true);
    pause_->setAccessibleName(QStringLiteral("Pause download"));
    cancel_->setAccessibleName(QStringLiteral("Cancel download"));
    bar_->setTextVisible(false);
    bar_->setAccessibleName(QStringLiteral("Download progress"));
    for (QLabel* label : {status_, failure_, origin_}) {
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    failure_->setProperty("danger", true);
    origin_->setProperty("secondaryText", true);
    connect(download_, &QPushButton::clicked, this, [this] { startDetached(controller_.download()); });
    connect(pause_, &QPushButton::clicked, this, [this] { controller_.pause(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { controller_.cancel(); });
    connect(restart_, &QPushButton::clicked, this, [this] { controller_.restartProgram(); });

    buttons_ = new QBoxLayout(QBoxLayout::TopToBottom);
    buttons_->setSpacing(8);
    for (QPushButton* button : {download_, pause_, cancel_, restart_})
        buttons_->addWidget(button);
    buttons_->addStretch(1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(status_);
    column->addWidget(bar_);
    column->addLayout(buttons_);
    column->addWidget(failure_);
    column->addWidget(origin_);

    connect(&controller_, &ModelDownloadController::changed, this, &ModelDownloadBox::refresh);
    refresh();
}

QString ModelDownloadBox::statusText() const { return status_->isHidden() ? QString() : status_->text(); }

QString ModelDownloadBox::failureText() const { return failure_->isHidden() ? QString() : failure_->text(); }

void ModelDownloadBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    buttons_->setDirection(width() >= kButtonsSideBySideFrom ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

void ModelDownloadBox::refresh()
{
    const State state = controller_.state();
    const ModelDownloadProgress& progress = controller_.progress();
    const bool transferring = state == State::downloading || state == State::paused;
    const bool startable = state == State::idle || state == State::failed || state == State::paused;
    download_->setText(state == State::paused
                           ? QStringLiteral("Resume Download")
                           : QStringLiteral("Download Image Model (%1)").arg(megabytes(controller_.entry().expectedSize())));
    download_->setVisible(startable);
    pause_->setVisible(state == State::downloading);
    cancel_->setVisible(transferring);
    restart_->setVisible(state == State::restartNeeded);
    bar_->setVisible(transferring || state == State::checking || state == State::loading);
    // A busy bar while the size is unknown or the file is being checked.
    const bool measured = transferring && progress.total > 0;
    bar_->setRange(0, measured ? 1000 : 0);
    if (measured)
        bar_->setValue(int(qMin<qint64>(1000, progress.received * 1000 / progress.total)));
    status_->setText(statusFor(controller_));
    status_->setVisible(!status_->text().isEmpty());
    failure_->setText(controller_.message());
    failure_->setVisible(state == State::failed);
    const ModelManifestEntry& entry = controller_.entry();
    QString origin = QStringLiteral("%1 from %2").arg(entry.title, controller_.address().host());
    if (!entry.licence.isEmpty())
        origin += QStringLiteral(" (licence: %1)").arg(entry.licence);
    if (const auto& sha = controller_.recordedSha256())
        origin += QStringLiteral("\nSHA-256 of the downloaded file: ") + *sha;
    origin_->setText(origin);
    origin_->setVisible(state != State::loaded || controller_.recordedSha256());
}

} // namespace kavren
