#include "presentation/root/kavren_app.h"

#include "application/health/health_controller.h"
#include "application/library/library_controller.h"
#include "application/model/model_download_controller.h"
#include "application/navigation/navigation_controller.h"
#include "application/search/i_image_file_chooser.h"
#include "application/search/search_controller.h"
#include "application/settings/settings_controller.h"
#include "core/di/service_locator.h"
#include "core/errors/error.h"
#include "core/logging/app_logger.h"
#include "core/theme/app_theme.h"
#include "core/theme/system_color_scheme.h"
#include "core/utils/app_paths.h"
#include "domain/entities/database_location.h"
#include "presentation/root/theme_cross_fade.h"
#include "presentation/screens/main_shell/main_shell.h"
#include "presentation/screens/main_shell/screen_context.h"
#include "presentation/widgets/error_boundary.h"
#include "presentation/widgets/error_panel.h"
#include "presentation/widgets/image_loader.h"
#include "presentation/widgets/snack_bar.h"

#include <QApplication>
#include <QVBoxLayout>

namespace kavren {

KavrenApp::KavrenApp(ServiceLocator& registry, SystemColorScheme& systemColorScheme,
                     std::optional<QString> startupFailure, QWidget* parent)
    : QWidget(parent), systemColorScheme_(systemColorScheme)
{
    setWindowTitle(QStringLiteral("Kavren"));
    // English (United States) is the only locale: numbers and dates read the same everywhere.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    snackBar_ = new SnackBar(this);

    QString lookupFailure;
    try {
        settings_ = &registry.get<SettingsController>();
        context_ = std::make_unique<ScreenContext>(ScreenContext{
            registry.get<NavigationController>(), *settings_, registry.get<LibraryController>(),
            registry.get<HealthController>(), registry.get<PhotoSearchController>(), *snackBar_,
            registry.get<IImageFileChooser>(), registry.get<ImageLoader>(), registry.get<DatabaseLocation>().path,
            registry.isRegistered<ModelDownloadController>() ? &registry.get<ModelDownloadController>() : nullptr});
    } catch (...) {
        lookupFailure = errorText(std::current_exception());
        AppLogger::severe(QStringLiteral("Screens cannot start: ") + lookupFailure, QStringLiteral("App"));
    }
    auto* boundary = new ErrorBoundary(
        [&](QWidget* parent) -> QWidget* {
            if (!context_)
                return new ErrorPanel(QStringLiteral("Kavren could not start"), startupFailure.value_or(lookupFailure),
                                      QStringLiteral("Log file: ") + AppPaths::logFilePath(), parent);
            shell_ = new MainShell(*context_, createScreen, parent);
            return shell_;
        },
        this);
    if (settings_)
        connect(settings_, &SettingsController::changed, this, &KavrenApp::applyTheme);
    if (context_)
        connect(&context_->library, &LibraryController::notice, snackBar_, [this](const QString& message) {
            snackBar_->showMessage(message);
        });
    layout->addWidget(boundary);
    snackBar_->raise();
    connect(&systemColorScheme_, &SystemColorScheme::changed, this, &KavrenApp::applyTheme);
    applyTheme();
}

KavrenApp::~KavrenApp() = default;

void KavrenApp::applyTheme()
{
    const ThemeMode mode = settings_ ? settings_->themeMode() : ThemeMode::dark;
    const bool dark = mode == ThemeMode::system ? systemColorScheme_.prefersDark() : mode == ThemeMode::dark;
    if (dark == AppTheme::isDark() && !qApp->styleSheet().isEmpty())
        return;
    ThemeCrossFade::run(*this, [dark] { AppTheme::apply(dark ? AppTheme::darkTheme() : AppTheme::lightTheme()); });
}

} // namespace kavren
