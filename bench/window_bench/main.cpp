// The window's benchmarks:
// - start-up: from process start to the first frame of the window, as the host does it, with an
//   empty library and with 100,000 indexed photos (median of several starts of a fresh process);
// - responsiveness: the longest gap of the UI event loop while the window is shown and 200 photos of
//   12 MP are indexed.
// The window is drawn on the X display when DISPLAY is set, otherwise offscreen.
#include "large_library.h"
#include "bench_archive.h"

#include "application/library/library_controller.h"
#include "core/di/service_locator.h"
#include "core/utils/app_paths.h"
#include "core/utils/detached_task.h"
#include "infrastructure/indexer/library_indexer.h"
#include "startup/application_entry.h"

#include <QApplication>
#include <QCoro/QCoroTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace kavren;
using namespace std::chrono_literals;

namespace {

constexpr int kLargeLibrary = 100'000;
constexpr int kStarts = 5;
constexpr int kIndexedPhotos = 200;
constexpr int kPhotoWidth = 4000;
constexpr int kPhotoHeight = 3000;

// Sees the first paint of any widget of the window: the first frame being drawn.
class FirstFrameWatcher : public QObject {
public:
    explicit FirstFrameWatcher(std::function<void()> onFrame) : onFrame_(std::move(onFrame)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && onFrame_) {
            auto onFrame = std::move(onFrame_);
            onFrame_ = nullptr;
            onFrame();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> onFrame_;
};

// The host's start-up; the watcher sees the window's first frame.
void startWindow(QWidget& window, FirstFrameWatcher& watcher)
{
    window.setWindowTitle(QStringLiteral("Kavren"));
    window.move(10, 10);
    window.resize(1280, 720);
    QCoreApplication::instance()->installEventFilter(&watcher);
    startApplication(window, {}, [&window] { window.show(); });
}

// Child: starts like the host and ends at the first frame.
int firstFrameChild(QApplication& application)
{
    QWidget window;
    FirstFrameWatcher watcher([] {
        std::printf("first-frame\n");
        std::fflush(stdout);
        std::_Exit(0); // nothing else is measured; skip the exit work
    });
    startWindow(window, watcher);
    return application.exec();
}

QCoro::Task<> indexWhileMeasuring(QString photos)
{
    // A precise 2 ms tick; the longest time between two ticks is the longest the loop was busy.
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    qint64 longest = 0;
    std::vector<qint64> gaps;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(2);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        gaps.push_back(now - last);
        last = now;
    });
    tick.start();
    QElapsedTimer indexing;
    indexing.start();
    co_await sl().get<LibraryController>().addFolder(photos);
    auto& indexer = sl().get<LibraryIndexer>();
    do {
        co_await QCoro::sleepFor(50ms);
    } while (indexer.isRunning());
    tick.stop();
    std::sort(gaps.begin(), gaps.end());
    const double p99 = gaps.empty() ? 0 : gaps[gaps.size() * 99 / 100] / 1e6;
    std::printf("ui_longest_gap_while_indexing_ms: %.1f\n", longest / 1e6);
    std::printf("ui_p99_gap_while_indexing_ms: %.1f\n", p99);
    std::printf("indexing_200_12mp_s: %.1f\n", indexing.nsecsElapsed() / 1e9);
    QCoreApplication::exit(0);
}

// Child: the window shown, then the photos indexed while the event loop is watched.
int uiGapChild(QApplication& application, const QString& photos)
{
    QWidget window;
    FirstFrameWatcher watcher([photos] { startDetached(indexWhileMeasuring(photos)); });
    startWindow(window, watcher);
    return application.exec();
}

struct ChildRun {
    QString output;
    qint64 elapsedNs = 0;
};

// Runs this program again in a mode, with its own data folder and a working folder holding the model.
ChildRun runChild(const QStringList& arguments, const QString& dataHome, const QString& workingFolder)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    if (!environment.contains(QStringLiteral("DISPLAY")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    child.setWorkingDirectory(workingFolder);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    child.start(QCoreApplication::applicationFilePath(), arguments);
    ChildRun run;
    while (true) {
        const bool running = child.state() != QProcess::NotRunning;
        if (running)
            child.waitForReadyRead(100);
        while (child.canReadLine()) {
            const QString line = QString::fromUtf8(child.readLine()).trimmed();
            if (line == QLatin1String("first-frame") && run.elapsedNs == 0)
                run.elapsedNs = timer.nsecsElapsed();
            run.output += line + QLatin1Char('\n');
        }
        if (!running)
            break;
    }
    run.output += QString::fromUtf8(child.readAll());
    child.waitForFinished(-1);
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        qFatal("the %s run failed", qPrintable(arguments.value(0)));
    return run;
}

double medianFirstFrameMs(const QString& dataHome, const QString& workingFolder)
{
    std::vector<double> times;
    for (int i = 0; i < kStarts; ++i)
        times.push_back(runChild({QStringLiteral("--first-frame")}, dataHome, workingFolder).elapsedNs / 1e6);
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

QString newFolder(const QTemporaryDir& parent, const QString& name)
{
    const QString path = QDir(parent.path()).filePath(name);
    QDir().mkpath(path);
    return path;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    AppPaths::applyApplicationIdentity();
    const QStringList arguments = QApplication::arguments().mid(1);
    if (arguments.value(0) == QLatin1String("--first-frame"))
        return firstFrameChild(application);
    if (arguments.value(0) == QLatin1String("--ui-gap"))
        return uiGapChild(application, arguments.value(1));

    QTemporaryDir scratch;
    // The model is found in the working folder's assets/models, as beside a user's program.
    const QString working = newFolder(scratch, QStringLiteral("working"));
    QDir().mkpath(working + QStringLiteral("/assets/models"));
    QFile::copy(QStringLiteral(KAVREN_TEST_MODEL), working + QStringLiteral("/assets/models/clip_vit_b32.onnx"));
    std::printf("first_frame_platform: %s\n", qEnvironmentVariableIsSet("DISPLAY") ? "xcb" : "offscreen");

    const QString emptyHome = newFolder(scratch, QStringLiteral("empty"));
    runChild({QStringLiteral("--first-frame")}, emptyHome, working); // creates the data folder once
    const double empty = medianFirstFrameMs(emptyHome, working);
    std::printf("first_frame_empty_library_ms: %.0f\n", empty);

    const QString largeHome = newFolder(scratch, QStringLiteral("large"));
    qputenv("XDG_DATA_HOME", largeHome.toUtf8());
    QCoro::waitFor(bench::writeIndexedLibrary(newFolder(scratch, QStringLiteral("archive")), kLargeLibrary));
    const double large = medianFirstFrameMs(largeHome, working);
    std::printf("first_frame_100k_library_ms: %.0f\n", large);
    std::printf("first_frame_100k_to_empty_ratio: %.2f\n", large / empty);

    const QString photos = newFolder(scratch, QStringLiteral("photos"));
    bench::writePhotoArchive(photos, kIndexedPhotos, kPhotoWidth, kPhotoHeight);
    const ChildRun gap =
        runChild({QStringLiteral("--ui-gap"), photos}, newFolder(scratch, QStringLiteral("indexing")), working);
    std::fputs(qPrintable(gap.output), stdout);
    return 0;
}
