#include "infrastructure/camera/qt_camera_service.h"
#include "infrastructure/camera/qt_multimedia_capture_facility.h"

#include "support/log_capture.h"
#include "support/task_failure.h"
#include "support/wait_for.h"

#include <gtest/gtest.h>

using namespace kavren;
using kavren::test::LogCapture;

TEST(QtMultimediaCaptureFacility, AMachineWithoutWebcamListsNoneAndOpensNothing)
{
    QtCameraService service(std::make_unique<QtMultimediaCaptureFacility>());
    const QStringList names = test::waitFor(service.getAvailableCameras());
    if (!names.isEmpty())
        GTEST_SKIP() << "a webcam is attached; unit tests do not open real hardware";

    LogCapture log;
    test::waitFor(service.initializeCamera(0));
    EXPECT_TRUE(log.contains("No camera devices available to initialize."));
    EXPECT_FALSE(service.isInitialized());
    EXPECT_EQ(service.activeCamera(), nullptr);
}

TEST(QtMultimediaCaptureFacility, ACameraUnpluggedSinceListingFailsToOpen)
{
    QtMultimediaCaptureFacility facility;
    const std::unique_ptr<ICameraCaptureHandle> camera = facility.createCamera({"Gone Cam", "no-such-device"});
    EXPECT_EQ(test::failureText(camera->initialize()), "Exception: Camera Gone Cam is no longer connected");
    EXPECT_FALSE(camera->isInitialized());
    EXPECT_TRUE(camera->previewSize().isEmpty());
    test::waitFor(camera->dispose());
}
