#include "support/screen_environment.h"

#include "application/health/health_controller.h"
#include "application/library/library_controller.h"
#include "application/model/model_download_controller.h"
#include "application/navigation/navigation_controller.h"
#include "application/search/search_controller.h"
#include "application/settings/settings_controller.h"
#include "core/di/service_locator.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/indexer/library_indexer.h"
#include "presentation/widgets/image_loader.h"
#include "presentation/widgets/snack_bar.h"
#include "support/fake_camera_capture_facility.h"
#include "support/fake_image_file_chooser.h"
#include "support/test_images.h"
#include "support/wait_for.h"
#include "support/wait_until.h"

#include <QWidget>

namespace kavren::test {

using namespace std::chrono_literals;

ScreenEnvironment::ScreenEnvironment(WiringOptions options)
    : registry_(std::make_unique<ServiceLocator>()), imageFiles_(std::make_unique<FakeImageFileChooser>())
{
    options.executableFolder = executableFolder_.path();
    options.modelAsset = QStringLiteral(KAVREN_TEST_FIXTURES "/models/clip_vit_b32.onnx");
    // A click on the model's download (the monkey's) stays on this machine.
    if (options.modelManifest.isEmpty())
        options.modelManifest = QStringLiteral(KAVREN_TEST_FIXTURES "/model_manifest.json");
    options.cameraFacility = [this] {
        auto camera = std::make_unique<FakeCameraCaptureFacility>();
        camera->cameraNames = {QStringLiteral("Test Camera")};
        camera->captureSource = writeFile(executableFolder_.path(), QStringLiteral("print.jpg"),
                                          encodeImage(patternImage(640, 480, 7), "jpeg"));
        camera_ = camera.get();
        return camera;
    };
    test::waitFor(setupServiceLocator(*registry_, std::move(options)));
    snackBarHost_ = std::make_unique<QWidget>();
    context_ = std::make_unique<ScreenContext>(ScreenContext{
        registry_->get<NavigationController>(), registry_->get<SettingsController>(),
        registry_->get<LibraryController>(), registry_->get<HealthController>(),
        registry_->get<PhotoSearchController>(), *new SnackBar(snackBarHost_.get()), *imageFiles_,
        registry_->get<ImageLoader>(), registry_->get<AppDatabase>().databasePath(),
        registry_->isRegistered<ModelDownloadController>() ? &registry_->get<ModelDownloadController>() : nullptr});
}

ScreenEnvironment::~ScreenEnvironment()
{
    // A run woken at start-up, and a camera start begun by the test, end before their services go.
    waitUntil([this] { return !registry_->get<LibraryIndexer>().isRunning(); }, 30s);
    waitUntil([this] { return !context_->search.camera().isInitializing(); }, 10s);
    // Widgets made by the test may still be queued for deletion; they go before the controllers.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace kavren::test
