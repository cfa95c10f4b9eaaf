#pragma once

#include "presentation/screens/main_shell/screen_context.h"
#include "startup/setup_service_locator.h"
#include "support/temp_data_home.h"

#include <QTemporaryDir>

#include <memory>

namespace kavren {
class ServiceLocator;
class SnackBar;
} // namespace kavren

namespace kavren::test {

class FakeCameraCaptureFacility;
class FakeImageFileChooser;

// What a screen or the shell needs in a widget test: the whole application wired over a fresh data
// folder with the test model and a fake camera (one camera listed), its five controllers and a
// snack-bar on a host widget of its own, and an image file chooser that answers what the test says.
// The options may bring fakes of their own for the desktop and its dialogs.
class ScreenEnvironment {
public:
    explicit ScreenEnvironment(WiringOptions options = {});
    ~ScreenEnvironment();
    ScreenEnvironment(const ScreenEnvironment&) = delete;
    ScreenEnvironment& operator=(const ScreenEnvironment&) = delete;

    ServiceLocator& registry() { return *registry_; }
    FakeCameraCaptureFacility& camera() { return *camera_; }
    FakeImageFileChooser& imageFiles() { return *imageFiles_; }
    const ScreenContext& context() const { return *context_; }

private:
    TempDataHome dataHome_;
    QTemporaryDir executableFolder_;
    std::unique_ptr<ServiceLocator> registry_;
    FakeCameraCaptureFacility* camera_ = nullptr; // owned by the camera service
    std::unique_ptr<QWidget> snackBarHost_;
    std::unique_ptr<FakeImageFileChooser> imageFiles_;
    std::unique_ptr<ScreenContext> context_;
};

} // namespace kavren::test
