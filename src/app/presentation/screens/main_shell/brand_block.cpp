#include "presentation/screens/main_shell/brand_block.h"

#include "core/theme/app_theme.h"
#include "core/utils/brand.h"
#include "core/utils/detached_task.h"
#include "core/utils/url_launcher_helper.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace kavren {

namespace {

constexpr int kLogoSize = 36;
constexpr int kMakerLogoHeight = 13;

// The app logo scaled for the device and clipped to rounded corners.
QPixmap roundedLogo(qreal ratio)
{
    const int side = qRound(kLogoSize * ratio);
    const QImage source = QImage(brand::appLogo).scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPixmap result(side, side);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, side, side), side * 0.22, side * 0.22);
    painter.setClipPath(clip);
    painter.drawImage(0, 0, source);
    painter.end();
    result.setDevicePixelRatio(ratio);
    return result;
}

} // namespace

BrandBlock::BrandBlock(QWidget* parent) : QFrame(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Kavren by Orbisk"));
    setToolTip(brand::makerWebsite);

    auto* logo = new QLabel(this);
    logo->setPixmap(roundedLogo(devicePixelRatioF()));
    logo->setFixedSize(kLogoSize, kLogoSize);
    auto* name = new QLabel(QStringLiteral("Kavren"), this);
    name->setProperty("textStyle", QStringLiteral("sectionTitle"));
    auto* by = new QLabel(QStringLiteral("by "), this);
    by->setProperty("secondaryText", true);
    by->setProperty("textStyle", QStringLiteral("caption"));
    makerLogo_ = new QLabel(this);
    makerLogo_->setAccessibleName(QStringLiteral("Orbisk"));

    auto* byRow = new QHBoxLayout;
    byRow->setSpacing(0);
    byRow->addWidget(by);
    byRow->addWidget(makerLogo_);
    byRow->addStretch(1);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(name);
    texts->addLayout(byRow);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(12);
    row->addWidget(logo);
    row->addLayout(texts, 1);
    makerLogoDark_ = !AppTheme::isDark();
    showMakerLogo();
}

void BrandBlock::showMakerLogo()
{
    const bool dark = AppTheme::isDark();
    if (dark == makerLogoDark_)
        return;
    makerLogoDark_ = dark;
    const qreal ratio = devicePixelRatioF();
    const QImage source(dark ? brand::makerLogoForDarkTheme : brand::makerLogoForLightTheme);
    QPixmap scaled = QPixmap::fromImage(source.scaledToHeight(qRound(kMakerLogoHeight * ratio), Qt::SmoothTransformation));
    scaled.setDevicePixelRatio(ratio);
    makerLogo_->setPixmap(scaled);
}

void BrandBlock::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        showMakerLogo();
    QFrame::changeEvent(event);
}

void BrandBlock::enterEvent(QEnterEvent* event)
{
    hovered_ = true;
    update();
    QFrame::enterEvent(event);
}

void BrandBlock::leaveEvent(QEvent* event)
{
    hovered_ = false;
    update();
    QFrame::leaveEvent(event);
}

void BrandBlock::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        openWebsite();
    QFrame::mouseReleaseEvent(event);
}

void BrandBlock::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        openWebsite();
        return;
    }
    QFrame::keyPressEvent(event);
}

void BrandBlock::paintEvent(QPaintEvent* event)
{
    if (hovered_) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor tint = AppTheme::current().accent;
        tint.setAlpha(26);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
    }
    QFrame::paintEvent(event);
}

void BrandBlock::openWebsite()
{
    startDetached([]() -> QCoro::Task<> { co_await UrlLauncherHelper::openUrl(brand::makerWebsite); }());
}

} // namespace kavren
