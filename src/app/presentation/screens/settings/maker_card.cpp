#include "presentation/screens/settings/maker_card.h"

#include "core/theme/app_theme.h"
#include "core/theme/theme_icon.h"
#include "core/utils/brand.h"
#include "core/utils/url_launcher_helper.h"
#include "presentation/screens/settings/diagnostic_row.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace kavren {

namespace {

constexpr int kLogoHeight = 28;

void openWebsite()
{
    UrlLauncherHelper::openUrlDetached(brand::makerWebsite);
}

} // namespace

MakerCard::MakerCard(QWidget* parent) : QFrame(parent)
{
    setProperty("card", true);
    const QString visit = QStringLiteral("Visit the Orbisk website");
    logo_ = new QToolButton(this);
    logo_->setToolTip(visit);
    logo_->setAccessibleName(visit);
    logo_->setCursor(Qt::PointingHandCursor);
    logo_->setProperty("iconButton", true);
    auto* badge = new QPushButton(QStringLiteral("PARENT PLATFORM"), this);
    badge->setProperty("chip", QStringLiteral("active"));
    badge->setFocusPolicy(Qt::NoFocus);
    badge->setAccessibleName(badge->text());
    badge->setAccessibleDescription(QStringLiteral("Orbisk is Kavren's parent platform"));
    auto* top = new QHBoxLayout;
    top->addWidget(logo_, 0, Qt::AlignLeft | Qt::AlignVCenter);
    top->addStretch(1);
    top->addWidget(badge, 0, Qt::AlignVCenter);

    auto* introduction = new QLabel(
        QStringLiteral("Kavren is the official desktop companion of Orbisk, the photo delivery platform for professional "
                       "photographers and studios. Orbisk hosts client galleries, takes print orders and keeps every "
                       "session safely in the cloud; Kavren finds the original file of any print in your local archive."),
        this);
    introduction->setWordWrap(true);
    introduction->setProperty("secondaryText", true);

    rows_ = {
        new DiagnosticRow(QStringLiteral("Parent Company"), QStringLiteral("Orbisk"), openWebsite, this),
        new DiagnosticRow(QStringLiteral("Official Website"), brand::makerWebsite, openWebsite, this),
        new DiagnosticRow(QStringLiteral("Studio Cloud Portal"), brand::makerCloudPortal,
                          [] { UrlLauncherHelper::openUrlDetached(brand::makerCloudPortal); }, this),
        new DiagnosticRow(QStringLiteral("Cloud Capabilities"),
                          QStringLiteral("Client galleries, online proofing, print ordering and secure cloud backup"),
                          {}, this),
    };
    auto* open = new QPushButton(QStringLiteral("Open Orbisk Website (%1)").arg(QUrl(brand::makerWebsite).host()), this);
    open->setProperty("outlined", true);
    open->setAccessibleName(open->text());
    open->setIcon(themeIcon(QStringLiteral("external-link")));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(10);
    column->addLayout(top);
    column->addWidget(introduction);
    for (DiagnosticRow* row : rows_)
        column->addWidget(row);
    column->addWidget(open, 0, Qt::AlignLeft);

    connect(logo_, &QToolButton::clicked, this, openWebsite);
    connect(open, &QPushButton::clicked, this, openWebsite);
    showLogo();
}

void MakerCard::setCompact(bool compact)
{
    for (DiagnosticRow* row : rows_)
        row->setCompact(compact);
}

void MakerCard::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        showLogo();
    QFrame::changeEvent(event);
}

void MakerCard::showLogo()
{
    const bool dark = AppTheme::isDark();
    if (logoShown_ && dark == logoDark_)
        return;
    logoShown_ = true;
    logoDark_ = dark;
    const QPixmap logo(dark ? brand::makerLogoForDarkTheme : brand::makerLogoForLightTheme);
    logo_->setIcon(QIcon(logo));
    logo_->setIconSize(QSize(qRound(kLogoHeight * double(logo.width()) / qMax(1, logo.height())), kLogoHeight));
}

} // namespace kavren
