#include "presentation/root/startup_window.h"

#include "core/utils/brand.h"
#include "presentation/widgets/progress_line.h"

#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

namespace kavren {

namespace {
constexpr int kLogoSide = 64;
constexpr QSize kSize{360, 240};
} // namespace

StartupWindow::StartupWindow()
    : step_(new QLabel(this)), progress_(new ProgressLine(4, ColorRole::accent, this))
{
    // Not "Kavren": that title names the main window, which scripts and tools look for.
    setWindowTitle(QStringLiteral("Starting Kavren"));
    setWindowIcon(QIcon(brand::appLogo));
    setAttribute(Qt::WA_StyledBackground);
    setProperty("page", true);
    setFixedSize(kSize);
    setAccessibleName(QStringLiteral("Kavren is starting"));

    auto* logo = new QLabel(this);
    logo->setPixmap(QPixmap(brand::appLogo).scaled(kLogoSide, kLogoSide, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    logo->setAccessibleName(QStringLiteral("Kavren"));
    auto* name = new QLabel(QStringLiteral("Kavren"), this);
    name->setProperty("textStyle", "sectionTitle");
    auto* checking = new QLabel(QStringLiteral("Checking your library\u2026"), this);
    step_->setProperty("secondaryText", true);
    step_->setProperty("textStyle", "caption");
    progress_->setShare(0.0);
    progress_->setAccessibleName(QStringLiteral("Start-up progress"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(32, 24, 32, 24);
    column->setSpacing(8);
    column->addStretch();
    for (QLabel* label : {logo, name, checking, step_}) {
        label->setAlignment(Qt::AlignCenter);
        column->addWidget(label);
    }
    column->addSpacing(6);
    column->addWidget(progress_);
    column->addStretch();

    showTimer_.setSingleShot(true);
    showTimer_.setInterval(kShowAfter);
    connect(&showTimer_, &QTimer::timeout, this, &QWidget::show);
}

void StartupWindow::arm()
{
    showTimer_.start();
}

void StartupWindow::setProgress(const QString& step, int done, int total)
{
    step_->setText(step + QStringLiteral("\u2026"));
    const double share = total > 0 ? double(done) / total : 0.0;
    progress_->setShare(share);
    // A screen reader hears what the bar shows.
    progress_->setAccessibleDescription(QStringLiteral("%1 of %2 steps done").arg(done).arg(total));
}

void StartupWindow::finish()
{
    finished_ = true;
    showTimer_.stop();
    hide();
}

void StartupWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (!finished_)
        Q_EMIT closedEarly();
}

QString StartupWindow::stepText() const
{
    return step_->text();
}

double StartupWindow::share() const
{
    return progress_->share().value_or(0.0);
}

} // namespace kavren
