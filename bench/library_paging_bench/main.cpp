// Paging through the photos of a 100,000-photo library on the library screen: the time from "Next page"
// to all 36 thumbnails decoded and painted, and the longest stall of the UI event loop while the user
// pages quickly through 20 pages.
#include "application/health/health_controller.h"
#include "application/library/library_controller.h"
#include "application/navigation/navigation_controller.h"
#include "application/search/i_image_file_chooser.h"
#include "application/search/search_controller.h"
#include "application/settings/settings_controller.h"
#include "core/di/service_locator.h"
#include "core/theme/app_theme.h"
#include "core/utils/app_paths.h"
#include "core/utils/time_conversion.h"
#include "domain/repositories/i_library_repository.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/database/sql_runner.h"
#include "infrastructure/database/sql_savepoint.h"
#include "presentation/screens/library/library_screen.h"
#include "presentation/screens/library/pagination_bar.h"
#include "presentation/screens/library/photos_tab.h"
#include "presentation/screens/main_shell/screen_context.h"
#include "presentation/widgets/image_loader.h"
#include "presentation/widgets/photo_grid_model.h"
#include "presentation/widgets/photo_grid_view.h"
#include "presentation/widgets/snack_bar.h"
#include "startup/setup_service_locator.h"

#include <QApplication>
#include <QBuffer>
#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace kavren;

namespace {

constexpr int kPhotos = 100'000;
constexpr int kThumbnails = 1'000; // more than the pages visited hold, so every page decodes afresh
constexpr int kBatch = 1'000;
constexpr int kTimedPages = 15;
constexpr int kQuickPages = 20;
constexpr int kQuickClickMs = 40;

// Thumbnails as the indexer writes them: JPEGs 256 wide.
void writeThumbnails(const QString& folder)
{
    for (int i = 0; i < kThumbnails; ++i) {
        QImage image(256, 171, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(i * 37 % 360, 120, 200));
        QPainter painter(&image);
        painter.setBrush(QColor::fromHsv(i * 91 % 360, 200, 120));
        painter.drawEllipse(QPoint(40 + i % 170, 80), 50, 40);
        painter.end();
        if (!image.save(QStringLiteral("%1/%2.jpg").arg(folder).arg(i), "JPEG", 85))
            qFatal("cannot write thumbnail %d", i);
    }
}

void insertRows(SqlRunner& sql, qint64 rootId, const QString& root, const QString& thumbnails)
{
    const qint64 now = nowMillis();
    for (int start = 0; start < kPhotos; start += kBatch) {
        SqlSavepoint batch(sql, "bench_rows");
        for (int i = start; i < start + kBatch; ++i) {
            const QString name = QStringLiteral("IMG_%1.jpg").arg(i, 6, 10, QLatin1Char('0'));
            sql.execute("INSERT INTO photos (root_id, file_path, file_name, extension, file_size, modified_at, "
                        "thumbnail_path, status, indexed_at, created_at, updated_at) "
                        "VALUES (?, ?, ?, '.jpg', 1, ?, ?, 'INDEXED', ?, ?, ?)",
                        {rootId, root + QLatin1Char('/') + name, name, now,
                         QStringLiteral("%1/%2.jpg").arg(thumbnails).arg(i % kThumbnails), now, now, now});
        }
        batch.release();
    }
}

// Runs the event loop, checking the condition every millisecond, until it holds or the time is up.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 20'000)
{
    const QDeadlineTimer deadline(timeoutMs);
    QEventLoop loop;
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition() || deadline.hasExpired())
            loop.quit();
    });
    poll.start();
    if (!condition())
        loop.exec();
    return condition();
}

bool pageReady(const LibraryController& library, const PhotoGridModel& model, int page)
{
    if (library.currentPage() != page || library.isLoading() || model.rowCount() != LibraryController::pageSize)
        return false;
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.thumbnailState(row) != PhotoGridModel::ThumbnailState::ready)
            return false;
    }
    return true;
}

QCoro::Task<> wire(ServiceLocator& registry)
{
    WiringOptions options;
    options.modelAsset = QStringLiteral(KAVREN_TEST_MODEL);
    co_await setupServiceLocator(registry, std::move(options));
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    QApplication application(argc, argv);
    AppPaths::applyApplicationIdentity();
    AppTheme::apply(AppTheme::darkTheme());

    QTemporaryDir thumbnails;
    QTemporaryDir archive;
    writeThumbnails(thumbnails.path());
    ServiceLocator registry;
    QCoro::waitFor(wire(registry));
    const LibraryRoot root = QCoro::waitFor(registry.get<ILibraryRepository>().addLibraryRoot(archive.path()));
    insertRows(registry.get<AppDatabase>().sql(), *root.id, archive.path(), thumbnails.path());

    QWidget snackBarHost;
    auto& library = registry.get<LibraryController>();
    const ScreenContext context{registry.get<NavigationController>(), registry.get<SettingsController>(), library,
                                registry.get<HealthController>(), registry.get<PhotoSearchController>(),
                                *new SnackBar(&snackBarHost), registry.get<IImageFileChooser>(),
                                registry.get<ImageLoader>(), registry.get<AppDatabase>().databasePath()};
    LibraryScreen screen(context);
    // Tall enough for the whole page: thumbnails are decoded only for the tiles in view.
    screen.resize(1280, 2600);
    screen.show();
    screen.tabBar().setCurrentIndex(1);
    PhotoGridModel& model = screen.photosTab().model();
    PhotoGridView& grid = screen.photosTab().grid();
    QToolButton* next = screen.photosTab().paginationBar().nextButton();
    if (!waitUntil([&] { return pageReady(library, model, 1); }))
        qFatal("the first page did not load");

    std::vector<double> latencies;
    QElapsedTimer clock;
    for (int i = 0; i < kTimedPages; ++i) {
        const int target = library.currentPage() + 1;
        clock.start();
        next->click();
        if (!waitUntil([&] { return pageReady(library, model, target); }))
            qFatal("page %d did not load", target);
        grid.viewport()->repaint(); // the painted frame with all 36 thumbnails
        latencies.push_back(clock.nsecsElapsed() / 1e6);
    }

    // Quick paging: a click every 40 ms, while a precise timer notes how late the event loop serves it.
    QElapsedTimer loopClock;
    qint64 lastTick = 0;
    qint64 longestGap = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(2);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = loopClock.nsecsElapsed();
        longestGap = std::max(longestGap, now - lastTick);
        lastTick = now;
    });
    const int lastPage = library.currentPage() + kQuickPages;
    QTimer clicker;
    clicker.setInterval(kQuickClickMs);
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        if (library.currentPage() < lastPage && !library.isLoading())
            next->click();
    });
    loopClock.start();
    ticker.start();
    clicker.start();
    if (!waitUntil([&] { return pageReady(library, model, lastPage); }, 60'000))
        qFatal("quick paging did not reach page %d", lastPage);
    ticker.stop();
    clicker.stop();

    std::printf("next_page_to_36_painted_median_ms: %.1f\n", median(latencies));
    std::printf("next_page_to_36_painted_max_ms: %.1f\n", *std::max_element(latencies.begin(), latencies.end()));
    std::printf("quick_paging_20_pages_longest_event_loop_gap_ms: %.1f\n", longestGap / 1e6);
    return 0;
}
