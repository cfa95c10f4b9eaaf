// Time from pressing "Search Archives" to the result shown on the search screen, for a 12-megapixel
// print with 100,000 photos in the library, beside the controller's own time for the same search, and
// the longest gap in the UI event loop while the screen searches.
#include "application/health/health_controller.h"
#include "application/library/library_controller.h"
#include "application/navigation/navigation_controller.h"
#include "application/search/search_controller.h"
#include "application/settings/settings_controller.h"
#include "core/di/service_locator.h"
#include "core/utils/app_paths.h"
#include "domain/repositories/i_library_repository.h"
#include "domain/repositories/i_photo_repository.h"
#include "domain/services/i_vector_index_service.h"
#include "infrastructure/image/image_codec.h"
#include "infrastructure/indexer/library_indexer.h"
#include "presentation/screens/main_shell/screen_context.h"
#include "presentation/screens/search/crop_view.h"
#include "presentation/screens/search/search_results_view.h"
#include "presentation/screens/search/search_screen.h"
#include "presentation/widgets/image_loader.h"
#include "presentation/widgets/snack_bar.h"
#include "startup/setup_service_locator.h"
#include "support/fake_camera_capture_facility.h"
#include "support/fake_image_file_chooser.h"

#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace kavren;
using namespace std::chrono_literals;

namespace {

constexpr int kPhotos = 100'000;
// An odd count, so that the median is the middle round.
constexpr int kRounds = 5;

// Draws 512 components from -1 up to but not including 1, then scales the vector to length 1.
std::vector<double> randomUnitVector(QRandomGenerator& random)
{
    std::vector<double> v(512);
    double norm = 0;
    for (double& x : v) {
        x = random.generateDouble() * 2 - 1;
        norm += x * x;
    }
    // A second loop, because the sum of squares has to be complete first: components 3 and 4 give
    // 25, so they become 0.6 and 0.8.
    for (double& x : v)
        x /= std::sqrt(norm);
    return v;
}

// A 4000 × 3000 frame holding a print.
QString writePrint(const QString& folder)
{
    QImage frame(4000, 3000, QImage::Format_RGB32);
    frame.fill(QColor(60, 60, 60));
    QPainter painter(&frame);
    QRandomGenerator random(7);
    // The blocks start at x 400 to 3399 and y 300 to 2499, so with their 200 × 150 size they end
    // by x 3598 and y 2648, leaving a grey border on all sides.
    for (int i = 0; i < 400; ++i)
        painter.fillRect(QRect(400 + random.bounded(3000), 300 + random.bounded(2200), 200, 150),
                         QColor::fromRgb(random.generate()));
    // The painter has to finish with the frame before it is encoded.
    painter.end();
    const QString path = QDir(folder).filePath("print.jpg");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(ImageCodec::encodeJpeg(frame, 90));
    return path;
}

// Takes a copy, so sorting leaves the caller's order alone. Five values give index 2; an even
// count gives the upper of the two middle ones. The list must not be empty.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Wires up the program's services, fills the library, then times the same search twice over: first
// through the controller alone, then through the screen. The folder is taken by value so that the
// coroutine keeps its own copy while it is suspended.
QCoro::Task<int> run(QString home)
{
    ServiceLocator registry;
    WiringOptions options;
    options.executableFolder = home;
    options.modelAsset = QStringLiteral(KAVREN_TEST_MODEL);
    // Stands in for the camera, so the benchmark needs no device.
    options.cameraFacility = [] { return std::make_unique<test::FakeCameraCaptureFacility>(); };
    co_await setupServiceLocator(registry, options);

    auto& photos = registry.get<IPhotoRepository>();
    auto& index = registry.get<IVectorIndexService>();
    const qint64 rootId = *(co_await registry.get<ILibraryRepository>().addLibraryRoot(home)).id;
    QRandomGenerator random(42);
    // These are rows and vectors only; no image file is written for them. The fixed seed gives the
    // same vectors on each run.
    for (int i = 0; i < kPhotos; ++i) {
        Photo photo;
        photo.rootId = rootId;
        photo.filePath = QDir(home).filePath(QStringLiteral("p%1.jpg").arg(i));
        photo.fileName = QStringLiteral("p%1.jpg").arg(i);
        photo.extension = QStringLiteral(".jpg");
        photo.createdAt = photo.updatedAt = QDateTime::currentDateTime();
        // The row comes first, as the vector is filed in the index under the id it returns.
        const qint64 id = *(co_await photos.upsertDiscoveredPhoto(photo)).id;
        co_await index.add(id, randomUnitVector(random));
    }

    auto& search = registry.get<PhotoSearchController>();
    search.setMode(SearchMode::file);
    // Selected once, outside both timed loops, so each round searches the same picture.
    co_await search.selectImageFile(writePrint(home));

    std::vector<double> controllerTimes;
    // Runs before the screen exists, so none of its work is in these times.
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        co_await search.executeSearch();
        controllerTimes.push_back(double(timer.nsecsElapsed()) / 1e6);
        // Outside the timed part; it takes the controller back to the crop step for the next
        // round.
        search.backToCrop();
    }

    // The host and the chooser are declared before the screen, so they are destroyed after it.
    QWidget snackHost;
    test::FakeImageFileChooser chooser;
    const ScreenContext context{registry.get<NavigationController>(), registry.get<SettingsController>(),
                                registry.get<LibraryController>(), registry.get<HealthController>(), search,
                                *new SnackBar(&snackHost), chooser, registry.get<ImageLoader>(), std::nullopt};
    SearchScreen screen(context);
    screen.resize(1280, 800);
    screen.show();
    // Lets the event loop show the window and lay it out before the first click.
    co_await QCoro::sleepFor(200ms);

    std::vector<double> screenTimes;
    double longestGap = 0;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer sinceTick;
        sinceTick.start();
        QTimer ticker;
        ticker.setInterval(1ms);
        // Each tick records the time since the one before. Ticks are due every millisecond, so
        // work that holds the event loop for 30 ms shows up as a gap of about 30. The longest is
        // kept across all rounds.
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longestGap = std::max(longestGap, double(sinceTick.nsecsElapsed()) / 1e6);
            sinceTick.restart();
        });
        ticker.start();
        QElapsedTimer timer;
        timer.start();
        // The click is delivered before this call returns, so the button's own handling falls
        // inside the measured time.
        QTest::mouseClick(screen.cropStage()->searchButton(), Qt::LeftButton);
        // Woken by the controller's signals after the screen has handled them: a polling loop here
        // would take a core from the search it measures.
        while (screen.currentStage() != static_cast<QWidget*>(screen.resultsStage()))
            co_await qCoro(&search, &PhotoSearchController::changed);
        // repaint() draws at once, where update() would only schedule it and leave the drawing out
        // of the time.
        screen.repaint(); // the result drawn
        screenTimes.push_back(double(timer.nsecsElapsed()) / 1e6);
        ticker.stop();
        search.backToCrop();
        // Gives the event loop time to process the return to the crop stage, whose button the next
        // round clicks.
        co_await QCoro::sleepFor(50ms);
    }
    std::printf("controller_search_ms: %.1f\n", median(controllerTimes));
    std::printf("screen_search_ms: %.1f\n", median(screenTimes));
    // A difference of two medians, not of paired rounds: 130 ms on the screen and 120 ms in the
    // controller print 10.0, and noise can make it negative.
    std::printf("screen_overhead_ms: %.1f\n", median(screenTimes) - median(controllerTimes));
    std::printf("longest_event_loop_gap_ms: %.1f\n", longestGap);
    // The start-up wakes the indexer; it ends before its services go.
    while (registry.get<LibraryIndexer>().isRunning())
        co_await QCoro::sleepFor(50ms);
    co_return 0;
}

} // namespace

// Both variables are set before the QApplication, which reads the platform name as it is built;
// "offscreen" lets the widgets run without a display. The temporary folder is declared before the
// application, so it is removed after the application has gone.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    AppPaths::applyApplicationIdentity();
    return QCoro::waitFor(run(home.path()));
}
