#pragma once

#include <QWidget>

#include <memory>
#include <optional>

namespace kavren {

class MainShell;
class ServiceLocator;
class SettingsController;
class SnackBar;
class SystemColorScheme;
struct ScreenContext;

// The root of the window. Takes the five screen controllers from the registry and shows the shell
// inside one ErrorBoundary; applies the theme the SettingsController asks for (following the desktop
// in "system" mode) whenever either changes. When the controllers cannot be looked up because start-up
// failed early, it shows the start-up failure page instead.
class KavrenApp : public QWidget {
    Q_OBJECT
public:
    // `startupFailure` is the wiring's failure text, when it failed.
    KavrenApp(ServiceLocator& registry, SystemColorScheme& systemColorScheme,
              std::optional<QString> startupFailure = std::nullopt, QWidget* parent = nullptr);
    ~KavrenApp() override;

    // Null when the start-up failure page is shown.
    MainShell* shell() const { return shell_; }
    SnackBar& snackBar() const { return *snackBar_; }

private:
    void applyTheme();

    SystemColorScheme& systemColorScheme_;
    SettingsController* settings_ = nullptr;
    std::unique_ptr<ScreenContext> context_;
    MainShell* shell_ = nullptr;
    SnackBar* snackBar_ = nullptr;
};

} // namespace kavren
