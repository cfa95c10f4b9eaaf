#include "infrastructure/camera/qt_camera_service.h"

#include "core/errors/exceptions.h"
#include "support/fake_camera_capture_facility.h"
#include "support/log_capture.h"
#include "support/task_failure.h"
#include "support/wait_for.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kavren;
using kavren::test::FakeCameraCaptureFacility;
using kavren::test::LogCapture;

namespace {

class QtCameraServiceTest : public ::testing::Test {
protected:
    QtCameraServiceTest()
    {
        auto owned = std::make_unique<FakeCameraCaptureFacility>();
        facility = owned.get();
        facility->cameraNames = {"Desk Cam", "USB Camera"};
        service = std::make_unique<QtCameraService>(std::move(owned));
    }

    FakeCameraCaptureFacility* facility; // owned by service
    std::unique_ptr<QtCameraService> service;
};

TEST_F(QtCameraServiceTest, ListsCameraNamesAndTurnsAFailedListingIntoNone)
{
    LogCapture log;
    EXPECT_EQ(test::waitFor(service->getAvailableCameras()), (QStringList{"Desk Cam", "USB Camera"}));
    EXPECT_EQ(log.messages(), QStringList{"Discovered 2 camera devices."});
    EXPECT_EQ(log.records().front().tag, "Camera");

    log.clear();
    facility->failListing = true;
    EXPECT_TRUE(test::waitFor(service->getAvailableCameras()).isEmpty());
    ASSERT_EQ(log.records().size(), 1u);
    EXPECT_EQ(log.records().front().level, LogLevel::warning);
    EXPECT_EQ(log.records().front().message, "Failed to query camera devices: Exception: Fake camera listing failed");
    EXPECT_EQ(log.records().front().error, "Exception: Fake camera listing failed");

    // The failed listing forgot the earlier cameras, so opening finds none.
    log.clear();
    test::waitFor(service->initializeCamera(0));
    EXPECT_FALSE(service->isInitialized());
    EXPECT_TRUE(facility->openedCameras.isEmpty());
}

TEST_F(QtCameraServiceTest, WithoutCamerasOpeningIsANoOp)
{
    facility->cameraNames.clear();
    LogCapture log;
    test::waitFor(service->initializeCamera(0));
    EXPECT_EQ(log.messages(), (QStringList{"Discovered 0 camera devices.", "No camera devices available to initialize."}));
    EXPECT_FALSE(service->isInitialized());
    EXPECT_FALSE(service->isInitializing());
    EXPECT_EQ(service->activeCamera(), nullptr);
}

TEST_F(QtCameraServiceTest, OpensTheRequestedIndexClampedToTheCamerasFound)
{
    LogCapture log;
    test::waitFor(service->initializeCamera(7));
    EXPECT_EQ(facility->openedCameras, QStringList{"USB Camera"});
    EXPECT_EQ(log.messages(), (QStringList{"Discovered 2 camera devices.", "Initializing camera: USB Camera...",
                                           "Camera USB Camera initialized successfully."}));
    EXPECT_TRUE(service->isInitialized());
    EXPECT_FALSE(service->isInitializing());
    ASSERT_NE(service->activeCamera(), nullptr);
    EXPECT_FALSE(service->activeCamera()->previewSize().isEmpty());

    // Opening again releases the open camera first and lists nothing anew.
    log.clear();
    test::waitFor(service->initializeCamera(-3));
    EXPECT_EQ(facility->openedCameras, (QStringList{"USB Camera", "Desk Cam"}));
    EXPECT_EQ(facility->disposals, 1);
    EXPECT_EQ(log.messages(), (QStringList{"Initializing camera: Desk Cam...", "Camera Desk Cam initialized successfully."}));
    EXPECT_TRUE(service->isInitialized());
}

TEST_F(QtCameraServiceTest, OverlappingOpeningsKeepOnlyTheFirst)
{
    QCoro::Task<> first = service->initializeCamera(0);
    EXPECT_TRUE(service->isInitializing());
    QCoro::Task<> second = service->initializeCamera(1);
    EXPECT_TRUE(second.isReady());
    test::waitFor(std::move(first));
    test::waitFor(std::move(second));
    EXPECT_EQ(facility->openedCameras, QStringList{"Desk Cam"});
    EXPECT_TRUE(service->isInitialized());
    EXPECT_FALSE(service->isInitializing());
}

TEST_F(QtCameraServiceTest, AFailedOpeningIsLoggedWithTheRequestedIndexReleasedAndRethrown)
{
    test::waitFor(service->initializeCamera(0));
    facility->failOpening = true;
    LogCapture log;
    EXPECT_EQ(test::failureText(service->initializeCamera(7)), "Exception: Fake camera USB Camera could not be opened");
    EXPECT_EQ(log.messages(), (QStringList{"Initializing camera: USB Camera...", "Error initializing camera 7",
                                           "Camera disposed."}));
    EXPECT_EQ(log.records()[1].level, LogLevel::severe);
    EXPECT_EQ(log.records()[1].error, "Exception: Fake camera USB Camera could not be opened");
    // Both the camera that was open and the one that failed to open are let go.
    EXPECT_EQ(facility->disposals, 2);
    EXPECT_FALSE(service->isInitialized());
    EXPECT_FALSE(service->isInitializing());
    EXPECT_EQ(service->activeCamera(), nullptr);
}

TEST_F(QtCameraServiceTest, CapturesOnlyFromAnOpenCamera)
{
    LogCapture log;
    EXPECT_EQ(test::failureText(service->capturePhoto()),
              "Bad state: Camera is not initialized. Call initializeCamera() first.");
    EXPECT_TRUE(log.records().empty());

    QTemporaryDir dir;
    QImage still(32, 24, QImage::Format_RGB32);
    still.fill(Qt::darkCyan);
    facility->captureSource = dir.filePath("still.png");
    ASSERT_TRUE(still.save(facility->captureSource));
    test::waitFor(service->initializeCamera(0));

    log.clear();
    const QString path = test::waitFor(service->capturePhoto());
    EXPECT_EQ(QImage(path).size(), QSize(32, 24));
    EXPECT_EQ(log.messages(), (QStringList{"Capturing frame from camera...", "Captured photo: " + path}));

    log.clear();
    facility->captureSource.clear();
    EXPECT_EQ(test::failureText(service->capturePhoto()), "Exception: Fake camera Desk Cam delivered no picture");
    EXPECT_EQ(log.messages(), (QStringList{"Capturing frame from camera...", "Failed to capture photo from camera"}));
    EXPECT_EQ(log.records()[1].level, LogLevel::severe);
    EXPECT_EQ(log.records()[1].error, "Exception: Fake camera Desk Cam delivered no picture");
    EXPECT_TRUE(service->isInitialized());
}

TEST_F(QtCameraServiceTest, DisposingReleasesTheCameraAndNeverFails)
{
    LogCapture log;
    test::waitFor(service->disposeCamera());
    EXPECT_EQ(log.messages(), QStringList{"Camera disposed."});
    EXPECT_EQ(facility->disposals, 0);

    test::waitFor(service->initializeCamera(0));
    const std::shared_ptr<ICameraHandle> camera = service->activeCamera();
    log.clear();
    test::waitFor(service->disposeCamera());
    EXPECT_EQ(log.messages(), QStringList{"Camera disposed."});
    EXPECT_EQ(facility->disposals, 1);
    EXPECT_FALSE(camera->isInitialized());
    EXPECT_FALSE(service->isInitialized());
    EXPECT_EQ(service->activeCamera(), nullptr);
    EXPECT_EQ(test::failureText(service->capturePhoto()),
              "Bad state: Camera is not initialized. Call initializeCamera() first.");
}

} // namespace
