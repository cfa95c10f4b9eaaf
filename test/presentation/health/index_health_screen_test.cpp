#include "presentation/screens/health/index_health_screen.h"

#include "application/health/health_controller.h"
#include "core/di/service_locator.h"
#include "domain/repositories/i_library_repository.h"
#include "domain/repositories/i_photo_repository.h"
#include "domain/repositories/i_settings_repository.h"
#include "domain/services/i_directory_watcher_service.h"
#include "domain/services/i_embedding_service.h"
#include "domain/services/i_library_indexer.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/health/index_health_service.h"
#include "infrastructure/image/thumbnail_generator.h"
#include "infrastructure/indexer/incremental_indexer.h"
#include "presentation/screens/health/failed_photo_row.h"
#include "presentation/screens/health/failed_photos_card.h"
#include "presentation/screens/health/health_texts.h"
#include "presentation/screens/health/health_tiles.h"
#include "presentation/screens/health/maintenance_card.h"
#include "presentation/screens/health/status_breakdown_card.h"
#include "presentation/widgets/busy_button.h"
#include "presentation/widgets/stat_card.h"
#include "support/fixed_pitch.h"
#include "support/screen_environment.h"
#include "support/test_images.h"
#include "support/wait_for.h"
#include "support/wait_until.h"

#include <QCoro/QCoroTimer>
#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace kavren::test {
namespace {

using namespace std::chrono_literals;

// A health service on the wired stores whose reconciliation takes a while and reports fixed figures.
class SlowFixedReconciliation : public IndexHealthService {
public:
    explicit SlowFixedReconciliation(ServiceLocator& r)
        : IndexHealthService(r.get<AppDatabase>(), r.get<IPhotoRepository>(), r.get<ThumbnailGenerator>(),
                             r.get<IDirectoryWatcherService>(), r.get<IEmbeddingService>(),
                             r.get<ISettingsRepository>(), r.get<ILibraryRepository>())
    {
    }

    int reconciliations = 0;

    QCoro::Task<ReconciliationResult> reconcileLibrary() override
    {
        ++reconciliations;
        co_await QCoro::sleepFor(100ms);
        co_return ReconciliationResult{12, 3, 0, 0, std::chrono::duration_cast<std::chrono::milliseconds>(1234567us)};
    }
};

class IndexHealthScreenTest : public ::testing::Test {
protected:
    // The screen over the given context, shown at the given width; the first load is not waited for.
    IndexHealthScreen& show(int width, const ScreenContext& context)
    {
        screen = std::make_unique<IndexHealthScreen>(context);
        screen->resize(width, 900);
        screen->show();
        return *screen;
    }

    // Waits for the load that the screen starts after its first frame.
    void settle(HealthController& controller)
    {
        bool loaded = false;
        auto connection = QObject::connect(&controller, &HealthController::changed, [&] {
            loaded = loaded || !controller.isLoading();
        });
        EXPECT_TRUE(waitUntil([&] { return loaded; }, 10s));
        QObject::disconnect(connection);
    }

    void resizeTo(int width)
    {
        screen->resize(width, 900);
        QCoreApplication::processEvents();
    }

    // `count` photos of the given status under a new library folder; their files are real images.
    std::vector<qint64> addPhotos(int count, PhotoStatus status, const std::optional<QString>& message = {})
    {
        auto& photos = env.registry().get<IPhotoRepository>();
        auto& libraries = env.registry().get<ILibraryRepository>();
        std::optional<LibraryRoot> root = test::waitFor(libraries.getLibraryRootByPath(archive.path()));
        if (!root)
            root = test::waitFor(libraries.addLibraryRoot(archive.path()));
        std::vector<qint64> ids;
        for (int i = 0; i < count; ++i) {
            Photo photo;
            photo.rootId = *root->id;
            photo.fileName = QStringLiteral("photo-%1.jpg").arg(++photoCount);
            photo.filePath = writeFile(archive.path(), photo.fileName, encodeImage(patternImage(64, 48, photoCount), "jpeg"));
            photo.extension = QStringLiteral("jpg");
            photo.fileSize = QFileInfo(photo.filePath).size();
            photo.modifiedAt = photo.createdAt = photo.updatedAt = QDateTime::currentDateTime();
            const qint64 id = *test::waitFor(photos.upsertDiscoveredPhoto(photo)).id;
            test::waitFor(photos.updatePhotoStatus(id, status, message));
            ids.push_back(id);
        }
        return ids;
    }

    ScreenContext contextWith(HealthController& health) const
    {
        const ScreenContext& c = env.context();
        return ScreenContext{c.navigation, c.settings,  c.library, health,       c.search,
                             c.snackBar,   c.imageFiles, c.images,  c.databasePath};
    }

    ScreenEnvironment env;
    QTemporaryDir archive;
    int photoCount = 0;
    std::unique_ptr<IndexHealthScreen> screen;
};

TEST_F(IndexHealthScreenTest, ANewInstallationShowsEmptyFiguresAndLoadsOnceAfterTheFirstFrame)
{
    HealthController& controller = env.context().health;
    show(1280, env.context());
    HealthTiles& tiles = *screen->tiles();
    const auto tileTexts = [&](int i) { return std::pair(tiles.tile(i)->value(), tiles.tile(i)->findChildren<QLabel*>().last()->text()); };
    // Before the first load: the empty report.
    EXPECT_EQ(tileTexts(0), std::pair(QStringLiteral("100%"), QStringLiteral("No photos in the library yet")));
    EXPECT_EQ(tileTexts(1), std::pair(QStringLiteral("0 B"), QStringLiteral("DB: 0 B | Thumbs: 0 B")));
    EXPECT_EQ(tileTexts(2), std::pair(QStringLiteral("Idle"), QStringLiteral("0 folder(s) monitored")));
    EXPECT_EQ(tileTexts(3), std::pair(QStringLiteral("Never"), QStringLiteral("No indexing history")));

    // While loading, "Refresh" shows its spinner and is disabled.
    std::vector<std::pair<bool, bool>> busyAndEnabled;
    QObject::connect(&controller, &HealthController::changed, screen.get(), [&] {
        busyAndEnabled.emplace_back(screen->refreshButton()->isBusy(), screen->refreshButton()->isEnabled());
    });
    settle(controller);
    ASSERT_EQ(busyAndEnabled.size(), 2u); // one load
    EXPECT_EQ(busyAndEnabled[0], std::pair(true, false));
    EXPECT_EQ(busyAndEnabled[1], std::pair(false, true));

    EXPECT_EQ(tiles.tile(0)->value(), QStringLiteral("100%"));
    EXPECT_EQ(tiles.tile(2)->value(), QStringLiteral("Idle"));
    EXPECT_EQ(tileTexts(3), std::pair(QStringLiteral("Never"), QStringLiteral("No indexing history")));
    EXPECT_TRUE(screen->maintenanceCard()->purgeButton()->isHidden());
    EXPECT_TRUE(screen->maintenanceCard()->lastCheckNote()->isHidden());
    EXPECT_TRUE(screen->failedPhotosCard()->isHidden());

    // The loaded model with the start of its SHA-256, and that it is the test model.
    const QString modelPath = controller.modelSource().loadedPath.value_or(QString());
    QFile model(modelPath);
    ASSERT_TRUE(model.open(QIODevice::ReadOnly));
    const QString fingerprint = QString::fromLatin1(QCryptographicHash::hash(model.readAll(), QCryptographicHash::Sha256).toHex().left(12));
    EXPECT_EQ(screen->maintenanceCard()->modelHeadline()->text(),
              QStringLiteral("Loaded · SHA-256 ") + fingerprint + QStringLiteral(" · test model — search results are not meaningful"));
    EXPECT_EQ(screen->maintenanceCard()->modelPaths()->text(), modelPath);
    EXPECT_TRUE(isFixedPitch(screen->maintenanceCard()->modelPaths()->font()));
}

TEST_F(IndexHealthScreenTest, PurgeAppearsForDeletedPhotosAndGoesWithThem)
{
    addPhotos(3, PhotoStatus::deleted);
    addPhotos(2, PhotoStatus::indexed);
    show(1280, env.context());
    settle(env.context().health);
    QPushButton* purge = screen->maintenanceCard()->purgeButton();
    ASSERT_FALSE(purge->isHidden());
    EXPECT_EQ(purge->text(), QStringLiteral("Purge (3)"));
    EXPECT_EQ(screen->breakdownCard()->count(0)->text(), QStringLiteral("2"));
    EXPECT_EQ(screen->breakdownCard()->count(3)->text(), QStringLiteral("3"));
    EXPECT_NE(screen->tiles()->tile(3)->value(), QStringLiteral("Never"));

    QTest::mouseClick(purge, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return purge->isHidden(); }, 10s));
    EXPECT_EQ(env.context().health.report().deletedCount, 0);
    EXPECT_EQ(screen->breakdownCard()->count(3)->text(), QStringLiteral("0"));
}

TEST_F(IndexHealthScreenTest, UnavailablePhotosAreCountedAndWatchedDeletionsShowWithoutARefresh)
{
    addPhotos(2, PhotoStatus::temporarilyUnavailable);
    const std::vector<qint64> indexed = addPhotos(2, PhotoStatus::indexed);
    show(1280, env.context());
    settle(env.context().health);
    EXPECT_EQ(screen->breakdownCard()->count(4)->text(), QStringLiteral("2"));
    EXPECT_EQ(HealthTexts::healthCaption(env.context().health.report()),
              QStringLiteral("2 of 4 photos indexed and available \u00b7 2 unavailable"));
    EXPECT_EQ(screen->tiles()->tile(0)->value(), QStringLiteral("50%"));

    // The watcher applied a deletion: the figures follow within about a second.
    auto& photos = env.registry().get<IPhotoRepository>();
    test::waitFor(photos.updatePhotoStatus(indexed[0], PhotoStatus::deleted));
    const Photo deleted = *test::waitFor(photos.getPhotoById(indexed[0]));
    Q_EMIT env.registry().get<IncrementalIndexer>().processedEvents(
        FileWatchEvent{FileWatchEventType::deleted, deleted.filePath, std::nullopt, deleted.rootId});
    EXPECT_TRUE(waitUntil([&] { return screen->breakdownCard()->count(3)->text() == QStringLiteral("1"); }, 3s));
    EXPECT_EQ(screen->breakdownCard()->count(0)->text(), QStringLiteral("1"));
    EXPECT_FALSE(screen->refreshButton()->isBusy());
}

TEST_F(IndexHealthScreenTest, TwoQuickReconcilePressesRunOneReconciliationAndTheNoteTruncatesToMilliseconds)
{
    SlowFixedReconciliation service(env.registry());
    HealthController controller(service, env.registry().get<ILibraryIndexer>(), env.registry().get<IPhotoRepository>(),
                                ModelSource{std::nullopt,
                                            {{QStringLiteral("Your models folder"),
                                              QStringLiteral("/home/studio/.local/share/models/clip_vit_b32.onnx")},
                                             {QStringLiteral("Models folder for every user of this computer"),
                                              QStringLiteral("/usr/share/kavren/models/clip_vit_b32.onnx")}}});
    const ScreenContext context = contextWith(controller);
    show(1280, context);
    settle(controller);
    BusyButton* reconcile = screen->maintenanceCard()->reconcileButton();

    QTest::mouseClick(reconcile, Qt::LeftButton);
    EXPECT_TRUE(reconcile->isBusy());
    EXPECT_FALSE(reconcile->isEnabled());
    QTest::mouseClick(reconcile, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return !controller.isReconciling(); }, 10s));
    EXPECT_EQ(service.reconciliations, 1);
    EXPECT_TRUE(reconcile->isEnabled());
    QLabel* note = screen->maintenanceCard()->lastCheckNote();
    EXPECT_FALSE(note->isHidden());
    EXPECT_EQ(note->text(), QStringLiteral("Last check: scanned 12 files, updated 3 missing in 1234ms"));
    EXPECT_TRUE(isFixedPitch(note->font()));

    // Without a model the card says why nothing gets indexed and where it looked.
    EXPECT_EQ(screen->maintenanceCard()->modelHeadline()->text(),
              QStringLiteral("No model loaded — searching and indexing are off"));
    EXPECT_EQ(screen->maintenanceCard()->modelPaths()->text(),
              QStringLiteral("Looked in:\nYour models folder: /home/studio/.local/share/models\n"
                             "Models folder for every user of this computer: /usr/share/kavren/models"));
}

TEST_F(IndexHealthScreenTest, FailedPhotosAreListedAndARetryTakesOneOffTheList)
{
    const qint64 broken = addPhotos(1, PhotoStatus::failed, QStringLiteral("Decoder gave up")).front();
    addPhotos(1, PhotoStatus::failed);
    show(1280, env.context());
    settle(env.context().health);
    FailedPhotosCard* card = screen->failedPhotosCard();
    ASSERT_FALSE(card->isHidden());
    EXPECT_EQ(card->title()->text(), QStringLiteral("Failed Photos (2)"));
    EXPECT_EQ(screen->tiles()->tile(0)->findChildren<QLabel*>().last()->text(),
              QStringLiteral("0 of 2 photos indexed and available \u00b7 2 failed"));
    std::vector<FailedPhotoRow*> rows = card->visibleRows();
    ASSERT_EQ(rows.size(), 2u);
    QStringList messages;
    for (FailedPhotoRow* row : rows)
        messages << row->message()->text();
    messages.sort();
    EXPECT_EQ(messages, (QStringList{QStringLiteral("Decoder gave up"), QStringLiteral("Unknown error")}));

    FailedPhotoRow* row = rows[0]->message()->text() == QStringLiteral("Decoder gave up") ? rows[0] : rows[1];
    QTest::mouseClick(row->retryButton(), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return card->visibleRows().size() == 1; }, 10s));
    EXPECT_EQ(card->title()->text(), QStringLiteral("Failed Photos (1)"));
    EXPECT_EQ(card->visibleRows().front()->message()->text(), QStringLiteral("Unknown error"));
    // The retried photo was a sound image: it gets indexed.
    EXPECT_TRUE(waitUntil([&] {
        const auto photo = test::waitFor(env.registry().get<IPhotoRepository>().getPhotoById(broken));
        return photo && photo->status == PhotoStatus::indexed;
    }, 20s));
}

TEST_F(IndexHealthScreenTest, TilesAndCardsFollowTheWidth)
{
    show(1280, env.context());
    settle(env.context().health);
    const auto tileAt = [&](int i) { return screen->tiles()->tile(i)->geometry().topLeft(); };
    const struct {
        int width;
        HealthTiles::Arrangement arrangement;
        bool sideBySide;
    } cases[] = {
        {519, HealthTiles::Arrangement::column, false},  {520, HealthTiles::Arrangement::twoByTwo, false},
        {749, HealthTiles::Arrangement::twoByTwo, false}, {750, HealthTiles::Arrangement::twoByTwo, true},
        {899, HealthTiles::Arrangement::twoByTwo, true},  {900, HealthTiles::Arrangement::row, true},
    };
    for (const auto& c : cases) {
        resizeTo(c.width);
        SCOPED_TRACE(c.width);
        EXPECT_EQ(screen->tiles()->arrangement(), c.arrangement);
        switch (c.arrangement) {
        case HealthTiles::Arrangement::column:
            EXPECT_EQ(tileAt(0).x(), tileAt(3).x());
            EXPECT_LT(tileAt(0).y(), tileAt(1).y());
            break;
        case HealthTiles::Arrangement::twoByTwo:
            EXPECT_EQ(tileAt(0).y(), tileAt(1).y());
            EXPECT_LT(tileAt(1).y(), tileAt(2).y());
            EXPECT_EQ(tileAt(0).x(), tileAt(2).x());
            break;
        case HealthTiles::Arrangement::row:
            EXPECT_EQ(tileAt(0).y(), tileAt(3).y());
            EXPECT_LT(tileAt(2).x(), tileAt(3).x());
            break;
        }
        EXPECT_EQ(screen->cardsSideBySide(), c.sideBySide);
        const QRect breakdown = screen->breakdownCard()->geometry();
        const QRect maintenance = screen->maintenanceCard()->geometry();
        if (c.sideBySide) {
            EXPECT_EQ(breakdown.top(), maintenance.top());
            EXPECT_NEAR(double(breakdown.width()) / maintenance.width(), 0.75, 0.1);
        } else {
            EXPECT_GT(maintenance.top(), breakdown.bottom());
        }
    }
}

} // namespace
} // namespace kavren::test
