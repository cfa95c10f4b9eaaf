#include "presentation/screens/library/library_screen.h"

#include "application/library/i_folder_chooser.h"
#include "application/library/library_controller.h"
#include "core/di/service_locator.h"
#include "core/theme/app_theme.h"
#include "domain/repositories/i_library_repository.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/database/sql_runner.h"
#include "infrastructure/health/root_availability_monitor.h"
#include "infrastructure/indexer/library_indexer.h"
#include "presentation/screens/library/folder_card.h"
#include "presentation/screens/library/folders_tab.h"
#include "presentation/screens/library/pagination_bar.h"
#include "presentation/screens/library/photos_tab.h"
#include "presentation/screens/library/remove_folder_dialog.h"
#include "presentation/widgets/indexing_banner.h"
#include "presentation/widgets/photo_card_delegate.h"
#include "presentation/widgets/photo_grid_model.h"
#include "presentation/widgets/photo_grid_view.h"
#include "presentation/widgets/snack_bar.h"
#include "presentation/widgets/toggle_switch.h"
#include "support/no_desktop.h"
#include "support/screen_environment.h"
#include "support/test_images.h"
#include "support/wait_for.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include <gtest/gtest.h>

namespace kavren::test {
namespace {

using namespace std::chrono_literals;

// Hands out the folder the test chose, as the user would in the dialog.
class ChosenFolder : public IFolderChooser {
public:
    QString path;
    // A copy: g++ 12 moves from a member named in co_return.
    QCoro::Task<std::optional<QString>> chooseFolder() override { co_return std::optional<QString>(path); }
};

// Notes the files the user opened.
class RecordingDesktop : public NoDesktop {
public:
    QStringList opened;
    QCoro::Task<> openFile(QString path) override
    {
        opened << path;
        co_return;
    }
};

// The wiring with the test's own folder chooser and desktop.
WiringOptions withFakes(std::shared_ptr<IFolderChooser> chooser, std::shared_ptr<IDesktopLauncher> desktop)
{
    WiringOptions options;
    options.folderChooser = std::move(chooser);
    options.desktop = std::move(desktop);
    return options;
}

class LibraryScreenTest : public ::testing::Test {
protected:
    LibraryScreenTest()
        : env(withFakes(chooser, desktop)),
          library(env.context().library),
          context{env.context().navigation, env.context().settings, library, env.context().health,
                  env.context().search, snackBar, env.context().imageFiles, env.context().images,
                  env.context().databasePath}
    {
        snackBarHost.resize(600, 400);
        snackBarHost.show(); // a message shows only on a shown host
    }

    ~LibraryScreenTest() override
    {
        waitUntil([this] { return !env.registry().get<LibraryIndexer>().isRunning(); }, 30s);
    }

    LibraryScreen& showScreen(int width = 1100, int height = 800)
    {
        screen = std::make_unique<LibraryScreen>(context);
        screen->resize(width, height);
        screen->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
        EXPECT_TRUE(waitUntil([this] { return !library.isLoading(); }, 5s));
        return *screen;
    }

    // `count` more indexed photos in the library folder, written straight into the table (newest id
    // last), each with its own thumbnail file.
    QString addIndexedPhotos(int count)
    {
        if (!root)
            root = test::waitFor(env.registry().get<ILibraryRepository>().addLibraryRoot(archive.path()));
        SqlRunner& sql = env.registry().get<AppDatabase>().sql();
        for (int i = written; i < written + count; ++i) {
            const QString name = QStringLiteral("photo%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
            const QString thumbnail = writeFile(thumbnails.path(), name, encodeImage(patternImage(200, 150, i + 1), "jpeg"));
            sql.execute("INSERT INTO photos (root_id, file_path, file_name, extension, file_size, modified_at, status, "
                        "thumbnail_path, created_at, updated_at, indexed_at) "
                        "VALUES (?, ?, ?, 'jpg', 1, 0, 'INDEXED', ?, 0, 0, 0)",
                        {*root->id, archive.filePath(name), name, thumbnail});
        }
        written += count;
        return archive.path();
    }

    void reload() { test::waitFor(library.loadLibraryData()); }
    void showPhotosTab() { screen->tabBar().setCurrentIndex(1); }
    PhotosTab& photos() { return screen->photosTab(); }

    std::shared_ptr<ChosenFolder> chooser = std::make_shared<ChosenFolder>();
    std::shared_ptr<RecordingDesktop> desktop = std::make_shared<RecordingDesktop>();
    ScreenEnvironment env;
    QWidget snackBarHost;
    SnackBar snackBar{&snackBarHost};
    LibraryController& library;
    ScreenContext context;
    QTemporaryDir archive;
    QTemporaryDir thumbnails;
    std::unique_ptr<LibraryScreen> screen;
    std::optional<LibraryRoot> root;
    int written = 0;
};

QPushButton* buttonLabelled(QWidget& parent, const QString& text)
{
    for (QPushButton* button : parent.findChildren<QPushButton*>()) {
        if (button->text() == text && button->isVisibleTo(&parent))
            return button;
    }
    return nullptr;
}

TEST_F(LibraryScreenTest, AddingAFolderShowsItsCardAndADuplicateIsRefusedTwice)
{
    showScreen();
    EXPECT_EQ(screen->tabBar().tabText(0), QStringLiteral("Folders (0)"));
    EXPECT_EQ(screen->tabBar().tabText(1), QStringLiteral("Photos (0)"));
    EXPECT_FALSE(screen->scanButton().isVisibleTo(screen.get()));
    EXPECT_NE(buttonLabelled(screen->foldersTab(), QStringLiteral("Add Photo Folder")), nullptr);

    chooser->path = archive.path();
    QTest::mouseClick(buttonLabelled(*screen, QStringLiteral("Add Photo Folder")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([this] { return library.roots().size() == 1; }, 5s));
    const FolderCard* card = screen->foldersTab().cards().front();
    EXPECT_TRUE(card->isVisibleTo(screen.get()));
    const QString added = library.roots().front().createdAt.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    // Active once the watcher has taken the folder.
    EXPECT_TRUE(waitUntil(
        [&] { return card->infoText() == QStringLiteral("Added: ") + added + QStringLiteral(" \u2022 Status: Active"); },
        5s));
    EXPECT_EQ(screen->tabBar().tabText(0), QStringLiteral("Folders (1)"));
    // Shown once the scan that adding started is over.
    EXPECT_TRUE(waitUntil([this] { return screen->scanButton().isVisibleTo(screen.get()); }, 10s));
    EXPECT_TRUE(screen->errorText().isEmpty());

    QTest::mouseClick(buttonLabelled(*screen, QStringLiteral("Add Photo Folder")), Qt::LeftButton);
    const QString duplicate = QStringLiteral("Folder is already added to library.");
    EXPECT_TRUE(waitUntil([&] { return screen->errorText() == duplicate; }, 5s));
    EXPECT_TRUE(waitUntil([&] { return snackBar.isShowing() && snackBar.text() == duplicate; }, 5s));
    EXPECT_EQ(library.roots().size(), 1u);
}

TEST_F(LibraryScreenTest, TheSwitchTogglesTheFolderAndTheScanButtonFollowsTheIndexer)
{
    addIndexedPhotos(0);
    showScreen();
    FolderCard* card = screen->foldersTab().cards().front();
    QTest::mouseClick(card->enabledSwitch(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([this] { return !library.roots().front().enabled; }, 5s));
    EXPECT_TRUE(card->infoText().endsWith(QStringLiteral("Status: Paused")));
    EXPECT_FALSE(card->enabledSwitch()->isChecked());

    // While the scan runs, its one pause button is the banner's.
    EXPECT_EQ(screen->scanButton().text(), QStringLiteral("Scan for New Photos"));
    QTest::mouseClick(&screen->scanButton(), Qt::LeftButton);
    if (library.isIndexing()) {
        EXPECT_FALSE(screen->scanButton().isVisibleTo(screen.get()));
        EXPECT_TRUE(screen->banner().isVisibleTo(screen.get()));
    }
    EXPECT_TRUE(waitUntil([this] { return !library.isIndexing(); }, 10s));
    EXPECT_TRUE(waitUntil([this] { return screen->scanButton().isVisibleTo(screen.get()); }, 5s));
    EXPECT_FALSE(screen->banner().isVisibleTo(screen.get()));

    // The banner comes and goes under the tabs, so they stay under the pointer.
    const int tabsAt = screen->tabBar().y();
    screen->banner().showState({true, false, 0.5, QStringLiteral("photo000.jpg")});
    screen->layout()->activate();
    EXPECT_GT(screen->banner().y(), tabsAt);
    EXPECT_EQ(screen->tabBar().y(), tabsAt);
}

TEST_F(LibraryScreenTest, RemovingAFolderAsksFirstThenRemovesItAndSaysSo)
{
    const QString folder = addIndexedPhotos(2);
    showScreen();
    QTest::mouseClick(screen->foldersTab().cards().front()->removeButton(), Qt::LeftButton);
    auto* dialog = screen->findChild<RemoveFolderDialog*>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("folderPath"))->text(), folder);

    QTest::mouseClick(buttonLabelled(*dialog, QStringLiteral("Cancel")), Qt::LeftButton);
    EXPECT_EQ(library.roots().size(), 1u);

    QTest::mouseClick(screen->foldersTab().cards().front()->removeButton(), Qt::LeftButton);
    dialog = nullptr;
    for (auto* candidate : screen->findChildren<RemoveFolderDialog*>()) {
        if (candidate->isVisible())
            dialog = candidate;
    }
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(buttonLabelled(*dialog, QStringLiteral("Remove Folder")), Qt::LeftButton);
    // Said once the removal is done.
    EXPECT_TRUE(waitUntil([&] { return snackBar.isShowing() && snackBar.text() == QStringLiteral("Removed folder: ") + folder; }, 5s));
    EXPECT_TRUE(library.roots().empty());
    EXPECT_TRUE(waitUntil([this] { return library.roots().empty() && library.stats().indexed == 0; }, 5s));
    EXPECT_EQ(screen->tabBar().tabText(1), QStringLiteral("Photos (0)"));
}

TEST_F(LibraryScreenTest, ADisconnectedFolderSaysSoAndItsPhotosComeBackWithIt)
{
    const QString folder = addIndexedPhotos(3);
    for (int i = 0; i < 3; ++i)
        writeFile(folder, QStringLiteral("photo%1.jpg").arg(i, 3, 10, QLatin1Char('0')), QByteArray("x"));
    showScreen();
    const FolderCard* card = screen->foldersTab().cards().front();
    auto& availability = env.registry().get<RootAvailabilityMonitor>();

    ASSERT_TRUE(QDir().rename(folder, folder + QStringLiteral(".away")));
    test::waitFor(availability.check());
    EXPECT_TRUE(waitUntil([&] { return screen->tabBar().tabText(1) == QStringLiteral("Photos (0)"); }, 5s));
    EXPECT_TRUE(card->infoText().endsWith(QStringLiteral("Status: Disconnected \u2014 drive or folder not found")));
    showPhotosTab();
    EXPECT_EQ(photos().emptyHint(), QStringLiteral("3 photos are on a disconnected drive; they return when it is back."));

    ASSERT_TRUE(QDir().rename(folder + QStringLiteral(".away"), folder));
    test::waitFor(availability.check());
    EXPECT_TRUE(waitUntil([&] { return screen->tabBar().tabText(1) == QStringLiteral("Photos (3)"); }, 5s));
    EXPECT_TRUE(waitUntil([&] { return card->infoText().endsWith(QStringLiteral("Status: Active")); }, 5s));
}

TEST_F(LibraryScreenTest, WithoutPhotosThePhotosTabSaysSoAndHasNoPagination)
{
    showScreen();
    showPhotosTab();
    EXPECT_FALSE(photos().paginationBar().isVisibleTo(screen.get()));
    EXPECT_EQ(photos().emptyHint(), QStringLiteral("Add a photo folder to get started."));
    bool headingShown = false;
    for (QLabel* label : photos().currentWidget()->findChildren<QLabel*>())
        headingShown = headingShown || label->text() == QStringLiteral("No Photos Found");
    EXPECT_TRUE(headingShown);

    addIndexedPhotos(0);
    reload();
    EXPECT_EQ(photos().emptyHint(), QStringLiteral("Click \"Scan for New Photos\" above to scan your folders."));
}

TEST_F(LibraryScreenTest, TheSearchFieldAndTheOrderChoiceListThePhotosAsAsked)
{
    addIndexedPhotos(40);
    showScreen();
    showPhotosTab();
    PhotosTab& tab = photos();
    EXPECT_EQ(tab.orderChoice().currentText(), QStringLiteral("Newest first"));
    EXPECT_TRUE(tab.paginationBar().isVisibleTo(screen.get()));

    QTest::keyClicks(&tab.nameFilter(), QStringLiteral("photo03"));
    ASSERT_TRUE(waitUntil([&] { return library.listedCount() == 10 && !library.isLoading(); }, 5s));
    EXPECT_EQ(tab.model().rowCount(), 10);
    EXPECT_FALSE(tab.paginationBar().isVisibleTo(screen.get()));
    EXPECT_EQ(screen->tabBar().tabText(1), QStringLiteral("Photos (40)"));

    tab.orderChoice().setCurrentIndex(tab.orderChoice().findText(QStringLiteral("Name (A\u2013Z)")));
    ASSERT_TRUE(waitUntil([&] { return library.listing().order == PhotoOrder::nameAscending && !library.isLoading(); }, 5s));
    EXPECT_EQ(library.photos().front().fileName, QStringLiteral("photo030.jpg"));

    // Nothing matches: the field stays, so the filter can be cleared again.
    tab.nameFilter().setText(QStringLiteral("no such photo"));
    ASSERT_TRUE(waitUntil([&] { return !tab.noMatchText().isEmpty(); }, 5s));
    EXPECT_EQ(tab.noMatchText(), QStringLiteral("No photo name contains \u201cno such photo\u201d."));
    EXPECT_TRUE(tab.nameFilter().isVisibleTo(screen.get()));
    tab.nameFilter().clear();
    ASSERT_TRUE(waitUntil([&] { return library.listedCount() == 40 && !library.isLoading(); }, 5s));
    EXPECT_TRUE(tab.noMatchText().isEmpty());
    EXPECT_TRUE(tab.paginationBar().isVisibleTo(screen.get()));
}

TEST_F(LibraryScreenTest, ThePaginationBarCountsPagesOf36)
{
    addIndexedPhotos(37);
    showScreen();
    showPhotosTab();
    PaginationBar& bar = photos().paginationBar();
    ASSERT_TRUE(bar.isVisibleTo(screen.get()));
    EXPECT_EQ(screen->tabBar().tabText(1), QStringLiteral("Photos (37)"));
    EXPECT_EQ(bar.rangeText(), QStringLiteral("Showing 1\u201336 of 37 photos"));
    EXPECT_EQ(bar.pageText(), QStringLiteral("1/2"));
    EXPECT_FALSE(bar.previousButton()->isEnabled());
    EXPECT_EQ(photos().model().rowCount(), 36);

    QTest::mouseClick(bar.nextButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([this] { return library.currentPage() == 2 && !library.isLoading(); }, 5s));
    EXPECT_EQ(bar.rangeText(), QStringLiteral("Showing 37\u201337 of 37 photos"));
    EXPECT_EQ(bar.pageText(), QStringLiteral("2/2"));
    EXPECT_FALSE(bar.nextButton()->isEnabled());
    EXPECT_TRUE(bar.previousButton()->isEnabled());
    EXPECT_EQ(photos().model().rowCount(), 1);

    screen->resize(480, 800);
    ASSERT_TRUE(waitUntil([&] { return bar.width() < PaginationBar::kShortBelow; }, 2s));
    EXPECT_EQ(bar.rangeText(), QStringLiteral("37\u201337 of 37"));
}

TEST_F(LibraryScreenTest, TheGridShowsThumbnailsAGreyIconForAMissingOneOpensAClickedPhotoAndSaysWhenItIsGone)
{
    addIndexedPhotos(3);
    // Only the second photo's file is still there.
    const QString present =
        writeFile(archive.path(), QStringLiteral("photo001.jpg"), encodeImage(patternImage(40, 30, 1), "jpeg"));
    // The newest photo comes first; its thumbnail disappears after indexing.
    const QString missing = thumbnails.filePath(QStringLiteral("photo002.jpg"));
    ASSERT_TRUE(QFile::remove(missing));
    showScreen();
    showPhotosTab();
    PhotoGridModel& model = photos().model();
    ASSERT_EQ(model.rowCount(), 3);
    ASSERT_TRUE(waitUntil([&] {
        return model.thumbnailState(0) != PhotoGridModel::ThumbnailState::waiting &&
               model.thumbnailState(1) == PhotoGridModel::ThumbnailState::ready &&
               model.thumbnailState(2) == PhotoGridModel::ThumbnailState::ready;
    }, 5s));
    EXPECT_EQ(model.thumbnailState(0), PhotoGridModel::ThumbnailState::broken);
    EXPECT_EQ(model.data(model.index(1), PhotoGridModel::ThumbnailRole).value<QImage>().width(),
              PhotoGridModel::kDecodeWidth);

    PhotoGridView& grid = photos().grid();
    EXPECT_LE(grid.tileSize().width(), PhotoGridView::kMaxTile);
    EXPECT_NEAR(double(grid.tileSize().width()) / grid.tileSize().height(), PhotoGridView::kTileRatio, 0.01);

    // The broken card's image area shows the icon in the secondary text colour at its centre.
    QCoreApplication::processEvents();
    const QRect cell = grid.visualRect(model.index(0));
    const QRect card = PhotoCardDelegate::cardRect(cell);
    const QRect image(card.topLeft(), QSize(card.width(), PhotoCardDelegate::nameRect(cell).top() - card.top()));
    const QImage shot = grid.viewport()->grab().toImage();
    const QColor grey = AppTheme::color(ColorRole::secondaryText);
    bool iconDrawn = false;
    for (int dx = -18; dx <= 18 && !iconDrawn; ++dx) {
        const QColor pixel = shot.pixelColor(image.center() + QPoint(dx, -10));
        iconDrawn = std::abs(pixel.red() - grey.red()) < 30 && std::abs(pixel.green() - grey.green()) < 30 &&
                    std::abs(pixel.blue() - grey.blue()) < 30;
    }
    EXPECT_TRUE(iconDrawn);

    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(model.index(1)).center());
    EXPECT_TRUE(waitUntil([&] { return desktop->opened.size() == 1; }, 2s));
    EXPECT_EQ(desktop->opened.value(0), present);
    EXPECT_FALSE(snackBar.isShowing());

    // A photo whose file went away says so, in the error row and where the user clicked.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(model.index(2)).center());
    const QString gone = QStringLiteral("Photo file not found on disk: ") + archive.filePath(QStringLiteral("photo000.jpg"));
    EXPECT_TRUE(waitUntil([&] { return snackBar.isShowing() && snackBar.text() == gone; }, 2s));
    EXPECT_EQ(screen->errorText(), gone);
    EXPECT_EQ(desktop->opened.size(), 1);
}

TEST_F(LibraryScreenTest, IndexingLeavesTheScrolledGridInPlaceAndItsEndDoesNotSendItToTheTop)
{
    addIndexedPhotos(40);
    showScreen(1100, 700);
    showPhotosTab();
    PhotoGridView& grid = photos().grid();
    ASSERT_EQ(photos().model().rowCount(), LibraryController::pageSize);
    QCoreApplication::processEvents();
    QScrollBar& scrollBar = *grid.verticalScrollBar();
    scrollBar.setValue(scrollBar.maximum() / 2);
    const int scrolled = scrollBar.value();
    ASSERT_GT(scrolled, 0);
    const auto firstVisible = [&grid] { return grid.indexAt(QPoint(4, 4)).data().toString(); };
    const QString looking = firstVisible();
    ASSERT_FALSE(looking.isEmpty());

    IndexingProgress progress;
    progress.isRunning = true;
    for (int arrived = 1; arrived <= 2; ++arrived) {
        addIndexedPhotos(1);
        progress.indexed = progress.total = 40 + arrived;
        Q_EMIT env.registry().get<LibraryIndexer>().progress(progress);
        ASSERT_TRUE(waitUntil([&] { return library.stats().indexed == 40 + arrived; }, 3s));
        QCoreApplication::processEvents();
        EXPECT_EQ(scrollBar.value(), scrolled);
        EXPECT_EQ(firstVisible(), looking);
    }
    EXPECT_EQ(screen->tabBar().tabText(1), QStringLiteral("Photos (42)"));

    // Once the run ends the newest photos come in at the top, and the view stays where it was.
    progress.isRunning = false;
    Q_EMIT env.registry().get<LibraryIndexer>().progress(progress);
    ASSERT_TRUE(waitUntil([&] {
        return photos().model().index(0).data().toString() == QStringLiteral("photo041.jpg");
    }, 3s));
    QCoreApplication::processEvents();
    EXPECT_EQ(photos().model().rowCount(), LibraryController::pageSize);
    EXPECT_EQ(scrollBar.value(), scrolled);
}

TEST_F(LibraryScreenTest, HoveringAFileNameShowsItsPathAfterHalfASecond)
{
    addIndexedPhotos(1);
    showScreen();
    showPhotosTab();
    PhotoGridView& grid = photos().grid();
    QCoreApplication::processEvents();
    const QPoint name = PhotoCardDelegate::nameRect(grid.visualRect(photos().model().index(0))).center();
    QTest::mouseMove(grid.viewport(), name);
    QMouseEvent move(QEvent::MouseMove, name, grid.viewport()->mapToGlobal(name), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(grid.viewport(), &move);
    runEventLoopFor(300ms);
    EXPECT_FALSE(QToolTip::isVisible());
    EXPECT_TRUE(waitUntil([] { return QToolTip::isVisible(); }, 1s));
    EXPECT_EQ(QToolTip::text(), archive.filePath(QStringLiteral("photo000.jpg")));
}

} // namespace
} // namespace kavren::test
