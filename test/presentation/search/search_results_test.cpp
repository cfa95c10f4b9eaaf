#include "presentation/screens/search/search_results_view.h"

#include "application/library/library_controller.h"
#include "application/search/search_controller.h"
#include "core/di/service_locator.h"
#include "domain/repositories/i_photo_repository.h"
#include "domain/services/i_vector_index_service.h"
#include "presentation/screens/search/camera_preview_view.h"
#include "presentation/screens/search/crop_view.h"
#include "presentation/screens/search/match_texts.h"
#include "presentation/screens/search/photo_detail_dialog.h"
#include "presentation/screens/search/related_results_section.h"
#include "presentation/screens/search/result_grid.h"
#include "presentation/screens/search/result_picture.h"
#include "presentation/screens/search/search_result_card.h"
#include "presentation/screens/search/search_screen.h"
#include "presentation/screens/search/stage_message.h"
#include "presentation/screens/search/warning_line.h"
#include "presentation/widgets/elided_label.h"
#include "presentation/widgets/segmented_choice.h"
#include "presentation/widgets/snack_bar.h"
#include "core/di/service_locator.h"
#include "support/fake_image_file_chooser.h"
#include "support/photographed_print.h"
#include "support/screen_environment.h"
#include "support/test_images.h"
#include "support/wait_for.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace kavren::test {
namespace {

using namespace std::chrono_literals;

TEST(MatchTextsTest, TimesScoresAndSizesReadAsShown)
{
    EXPECT_EQ(matchtexts::foundIn(999.6), QStringLiteral("Found in 999 ms"));
    EXPECT_EQ(matchtexts::foundIn(842.7), QStringLiteral("Found in 842 ms"));
    EXPECT_EQ(matchtexts::foundIn(1000.0), QStringLiteral("Found in 1.0s"));
    EXPECT_EQ(matchtexts::foundIn(1234.5), QStringLiteral("Found in 1.2s"));

    const struct {
        double confidence;
        const char* card;
        const char* dialog;
    } scores[] = {
        {0.905, "Best Match (90.5%)", "Best Match (90.5%)"},
        {0.9134, "Best Match (91.3%)", "Best Match (91.3%)"},
        {0.87, "87.0%", "Best Match (87.0%)"},
        {0.8, "80.0%", "Strong Match (80.0%)"},
    };
    for (const auto& score : scores) {
        EXPECT_EQ(matchtexts::cardBadge(score.confidence), QString::fromUtf8(score.card)) << score.confidence;
        EXPECT_EQ(matchtexts::dialogBadge(score.confidence), QString::fromUtf8(score.dialog)) << score.confidence;
    }

    EXPECT_EQ(matchtexts::megabytes(5242880), QStringLiteral("5.00 MB"));
    EXPECT_EQ(matchtexts::dimensions(4000, 3000), QStringLiteral("4000 \u00D7 3000 px"));
}

TEST(ResultGridTest, TilesAreAtMostTheMaximumWideWithTheRatioAndSpacing)
{
    const std::vector<QRect> wide = ResultGrid::layout(1000, 5, {320, 16, 0.82});
    ASSERT_EQ(wide.size(), 5u);
    EXPECT_LE(wide[0].width(), 320);
    EXPECT_EQ(wide[1].left() - wide[0].right() - 1, 16);
    EXPECT_NEAR(double(wide[0].width()) / wide[0].height(), 0.82, 0.01);
    EXPECT_EQ(wide[3].top(), wide[0].top()) << "three tiles would be 322 wide: four columns";
    EXPECT_EQ(wide[4].left(), 0);
    EXPECT_EQ(wide[4].top(), wide[0].bottom() + 1 + 16);
    const std::vector<QRect> compact = ResultGrid::layout(400, 1, {260, 12, 0.78});
    EXPECT_LE(compact[0].width(), 400);
    EXPECT_NEAR(double(compact[0].width()) / compact[0].height(), 0.78, 0.01);
}

class SearchResultsTest : public ::testing::Test {
protected:
    // A library of generated photos, indexed with the test model.
    QStringList buildLibrary(int count)
    {
        QStringList paths;
        for (int seed = 1; seed <= count; ++seed)
            paths << writeFile(library.path(), QStringLiteral("photo_%1.jpg").arg(seed),
                               encodeImage(patternImage(800, 600, seed), "jpeg", 90));
        kavren::test::waitFor(env.context().library.addFolder(library.path()));
        EXPECT_TRUE(waitUntil([&] { return env.registry().get<IVectorIndexService>().indexedPhotoIds().size() ==
                                           std::size_t(count); }, 60s));
        return paths;
    }

    PhotoSearchController& search() { return env.context().search; }

    ScreenEnvironment env;
    QTemporaryDir library;
    QTemporaryDir prints;
};

TEST_F(SearchResultsTest, APrintChosenInTheFileDialogFindsItsPhotoThroughTheScreens)
{
    const QStringList photos = buildLibrary(8);
    const QString print =
        writeFile(prints.path(), QStringLiteral("print.jpg"), photographedPrint(patternImage(800, 600, 5), 1));
    SearchScreen screen(env.context());
    screen.resize(1200, 800);
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));

    QTest::mouseClick(screen.sourceSwitch()->segmentButton(1), Qt::LeftButton);
    env.imageFiles().answer = print;
    QTest::mouseClick(screen.captureStage()->browseButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return screen.currentStage() == screen.cropStage(); }, 10s));
    ASSERT_TRUE(waitUntil([&] { return screen.cropStage()->searchButton()->isEnabled(); }, 10s)) << "the picture is drawn";
    QTest::mouseClick(screen.cropStage()->searchButton(), Qt::LeftButton);
    EXPECT_EQ(screen.currentStage(), static_cast<QWidget*>(screen.searchingStage())) << "replaced at once";
    ASSERT_TRUE(waitUntil([&] { return screen.currentStage() == screen.resultsStage(); }, 30s));

    SearchResultsView* results = screen.resultsStage();
    ASSERT_FALSE(results->showsNoMatch());
    ASSERT_EQ(results->grid()->tiles().size(), 1u);
    auto* card = qobject_cast<SearchResultCard*>(results->grid()->tiles()[0]);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(QDir::cleanPath(card->result().filePath), QDir::cleanPath(photos[4]));
    EXPECT_EQ(card->accessibleName(), QStringLiteral("photo_5.jpg"));
    EXPECT_TRUE(card->picture()->badge().startsWith(QStringLiteral("Best Match (")));
    EXPECT_TRUE(results->foundInText().startsWith(QStringLiteral("Found in ")));
    EXPECT_EQ(card->pictureSource(), card->result().thumbnailPath.value_or(QString())) << "the thumbnail comes first";
    EXPECT_TRUE(waitUntil([&] { return card->picture()->hasImage(); }, 10s));
}

TEST_F(SearchResultsTest, NoMatchOffersAdjustCropAndNewCapture)
{
    buildLibrary(3);
    const QString stranger = writeFile(prints.path(), QStringLiteral("stranger.jpg"),
                                       photographedPrint(patternImage(800, 600, 99), 2));
    kavren::test::waitFor(search().selectImageFile(stranger));
    const CropRect crop = search().crop().rect();
    kavren::test::waitFor(search().executeSearch());
    ASSERT_EQ(search().step(), SearchStep::results);
    ASSERT_TRUE(search().results().empty());

    SearchResultsView view(search(), env.context().images);
    view.refresh();
    view.resize(900, 600);
    view.show();
    ASSERT_TRUE(view.showsNoMatch());
    EXPECT_EQ(view.noMatch()->title(), QStringLiteral("No Matching Photographs Found"));
    QPushButton* adjust = nullptr;
    for (QPushButton* button : view.noMatch()->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Adjust Crop"))
            adjust = button;
    ASSERT_NE(adjust, nullptr);
    QTest::mouseClick(adjust, Qt::LeftButton);
    EXPECT_EQ(search().step(), SearchStep::crop);
    EXPECT_DOUBLE_EQ(search().crop().rect().left, crop.left);
}

TEST_F(SearchResultsTest, TheDetailDialogShowsTheFactsAndCopiesTheStoredPath)
{
    const QString original =
        writeFile(library.path(), QStringLiteral("wedding.jpg"), encodeImage(patternImage(640, 480, 2), "jpeg"));
    SearchResult result{QStringLiteral("wedding.jpg"), original, std::nullopt, 0.905, QStringLiteral(".jpg"),
                        4000, 3000, 5242880};
    QWidget host;
    host.resize(1280, 800);
    PhotoDetailDialog* dialog = PhotoDetailDialog::showOver(&host, search(), env.context().images, result);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    EXPECT_LE(dialog->width(), 880);
    EXPECT_LE(dialog->height(), 680);
    EXPECT_FALSE(dialog->isCompact());
    EXPECT_EQ(dialog->badgeText(), QStringLiteral("Best Match (90.5%)"));
    EXPECT_EQ(dialog->facts(), QStringList({QStringLiteral("4000 \u00D7 3000 px"), QStringLiteral("5.00 MB"),
                                            QStringLiteral(".JPG")}));
    EXPECT_FALSE(dialog->showsPrint()) << "no query picture yet";
    EXPECT_TRUE(waitUntil([&] { return dialog->originalPicture()->hasImage(); }, 10s));

    QTest::mouseClick(dialog->copyPathButton(), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), original);
    EXPECT_EQ(dialog->snackBar()->text(), QStringLiteral("File path copied to clipboard"));
    EXPECT_TRUE(dialog->isVisible()) << "no action closes the dialog";

    dialog->resize(640, 600);
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog->isCompact());
    QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
}

// In a narrow window the dialog stays inside it, however long the file's name.
TEST_F(SearchResultsTest, TheDetailDialogFitsANarrowWindow)
{
    const QString original = writeFile(library.path(), QStringLiteral("wedding_of_anna_and_bartholomew_reception_final.jpg"),
                                       encodeImage(patternImage(640, 480, 2), "jpeg"));
    SearchResult result{QFileInfo(original).fileName(), original, std::nullopt, 0.905, QStringLiteral(".jpg"),
                        4000, 3000, 5242880};
    QWidget host;
    host.resize(420, 860);
    host.show();
    PhotoDetailDialog* dialog = PhotoDetailDialog::showOver(&host, search(), env.context().images, result);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    QCoreApplication::processEvents();
    EXPECT_LE(dialog->width(), 420);
    EXPECT_TRUE(dialog->isCompact());
    dialog->close();
}

TEST_F(SearchResultsTest, ABackslashPathIsCopiedAsStoredAndAMissingOriginalShowsThePlaceholder)
{
    const QString stored = QStringLiteral("C:\\Studio\\2019\\portrait.jpg");
    SearchResult result{QStringLiteral("portrait.jpg"), stored, std::nullopt, 0.8, QStringLiteral(".jpg"),
                        std::nullopt, std::nullopt, std::nullopt};
    PhotoDetailDialog dialog(result, search(), env.context().images);
    dialog.resize(800, 600);
    static_cast<QDialog&>(dialog).show();
    EXPECT_EQ(dialog.badgeText(), QStringLiteral("Strong Match (80.0%)"));
    EXPECT_EQ(dialog.facts(), QStringList({QStringLiteral(".JPG")}));
    QTest::mouseClick(dialog.copyPathButton(), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), stored);
    QTest::qWait(50);
    EXPECT_FALSE(dialog.originalPicture()->hasImage());

    // The screen's banner lies behind the modal dialog: a failed action says so in the dialog.
    EXPECT_TRUE(dialog.errorText().isEmpty());
    QTest::mouseClick(dialog.openOriginalButton(), Qt::LeftButton);
    const QString notFound = QStringLiteral("Original file not found on disk: ") + stored;
    EXPECT_TRUE(waitUntil([&] { return dialog.errorText() == notFound; }, 2s));
    EXPECT_EQ(search().errorMessage(), notFound);
    QTest::mouseClick(dialog.openFolderButton(), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return dialog.errorText() == notFound; }, 2s));
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(SearchResultsTest, ACardShowsTheOriginalWhenTheThumbnailIsGone)
{
    const QString original =
        writeFile(library.path(), QStringLiteral("gone.jpg"), encodeImage(patternImage(640, 480, 2), "jpeg"));
    SearchResult result{QStringLiteral("gone.jpg"), original, QDir(library.path()).filePath("missing_thumb.jpg"),
                        0.87, QStringLiteral(".jpg"), std::nullopt, std::nullopt, std::nullopt};
    SearchResultCard card(result, search(), env.context().images);
    EXPECT_EQ(card.pictureSource(), original);
    EXPECT_EQ(card.picture()->badge(), QStringLiteral("87.0%"));
    EXPECT_EQ(card.property("matchCard").toString(), QStringLiteral("other"));
    ASSERT_TRUE(QFile::remove(original));
    SearchResultCard bare(result, search(), env.context().images);
    EXPECT_TRUE(bare.pictureSource().isEmpty());
}

// A photo of the library as a search reports it.
SearchResult resultFor(const QString& path, double confidence, bool verified, int matchingPoints)
{
    SearchResult result{QFileInfo(path).fileName(), path, std::nullopt, confidence, QStringLiteral(".jpg"),
                        std::nullopt, std::nullopt, std::nullopt};
    result.verified = verified;
    result.matchingPoints = matchingPoints;
    return result;
}

TEST_F(SearchResultsTest, ACardSaysWhatVerificationFoundAndTellsScreenReadersItsScore)
{
    const QString path = QDir(library.path()).filePath(QStringLiteral("frame.jpg"));
    const struct {
        SearchResult result;
        SearchResultCard::Role role;
        const char* badge;
        const char* verification;
        const char* look;
    } cases[] = {
        {resultFor(path, 0.97, true, 412), SearchResultCard::Role::match, "Best Match (97.0%)",
         "Exact original \u00B7 412 matching points", "best"},
        {resultFor(path, 0.86, true, 1), SearchResultCard::Role::match, "86.0%", "Exact original \u00B7 1 matching point",
         "best"},
        {resultFor(path, 0.95, false, 0), SearchResultCard::Role::match, "Best Match (95.0%)", "", "best"},
        {resultFor(path, 0.93, false, 120), SearchResultCard::Role::sessionFrame, "93.0%", "120 matching points", "other"},
        {resultFor(path, 0.91, true, 300), SearchResultCard::Role::sessionFrame, "91.0%", "300 matching points", "other"},
        // A similar photo as high as a match needs says why it is none; a lower one only its points.
        {resultFor(path, 0.93, false, 13), SearchResultCard::Role::similar, "93.0%", "Not a match: only 13 matching points",
         "other"},
        {resultFor(path, 0.90, false, 0), SearchResultCard::Role::similar, "90.0%", "Not a match: no matching points",
         "other"},
        {resultFor(path, 0.86, false, 7), SearchResultCard::Role::similar, "86.0%", "7 matching points", "other"},
    };
    const QString shownPath = QDir::toNativeSeparators(path);
    for (const auto& c : cases) {
        SearchResultCard card(c.result, search(), env.context().images, c.role);
        const QString verification = QString::fromUtf8(c.verification);
        EXPECT_EQ(card.picture()->badge(), QString::fromUtf8(c.badge));
        EXPECT_EQ(card.verificationText(), verification);
        EXPECT_EQ(card.accessibleName(), QStringLiteral("frame.jpg"));
        EXPECT_EQ(card.accessibleDescription(),
                  (verification.isEmpty() ? QString::fromUtf8(c.badge)
                                          : QString::fromUtf8(c.badge) + QStringLiteral(" \u00B7 ") + verification) +
                      QStringLiteral(" \u00B7 ") + shownPath);
        EXPECT_EQ(card.property("matchCard").toString(), QString::fromUtf8(c.look)) << c.badge;
        EXPECT_EQ(card.folderText(), QDir::toNativeSeparators(library.path()));
    }
}

// Where a file is shows on its card, the whole path in the tooltip, and the path can be copied.
TEST_F(SearchResultsTest, ACardShowsItsFolderAndCopiesItsPath)
{
    const QString path = writeFile(library.path(), QStringLiteral("IMG_0001.jpg"), encodeImage(patternImage(300, 200, 1), "jpeg"));
    SearchResultCard card(resultFor(path, 0.97, true, 412), search(), env.context().images);
    card.resize(260, 320);
    card.show();
    const auto labels = card.findChildren<ElidedLabel*>();
    const auto folder = std::find_if(labels.begin(), labels.end(),
                                     [&](const ElidedLabel* label) { return label->text() == card.folderText(); });
    ASSERT_NE(folder, labels.end());
    EXPECT_EQ((*folder)->toolTip(), QDir::toNativeSeparators(path));
    EXPECT_EQ(card.copyPathButton()->accessibleName(), QStringLiteral("Copy Path"));
    QSignalSpy copied(&card, &SearchResultCard::pathCopied);
    QTest::mouseClick(card.copyPathButton(), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), path);
    EXPECT_EQ(copied.count(), 1);
}

TEST_F(SearchResultsTest, TheSessionsOtherFramesOrTheSimilarPhotosAreSmallerCardsThatOpenTheDetail)
{
    QStringList frames;
    for (int i = 1; i <= 3; ++i)
        frames << writeFile(library.path(), QStringLiteral("DSC_000%1.jpg").arg(i),
                            encodeImage(patternImage(300, 200, i), "jpeg"));
    const SearchResult match = resultFor(frames[0], 0.97, true, 412);
    const std::vector<SearchResult> others = {resultFor(frames[1], 0.96, true, 140),
                                              resultFor(frames[2], 0.95, true, 96)};
    SearchResultsView view(search(), env.context().images);
    QStringList opened;
    QObject::connect(&view, &SearchResultsView::detailRequested,
                     [&](const SearchResult& result) { opened << result.filePath; });
    for (const int width : {1280, 420}) {
        view.resize(width, 800);
        view.show();
        view.showResults({match}, others);
        ASSERT_FALSE(view.showsNoMatch());
        RelatedResultsSection* section = view.relatedSection();
        EXPECT_TRUE(section->isVisible());
        EXPECT_EQ(section->title(), QStringLiteral("Other frames of this session"));
        ASSERT_EQ(section->grid()->tiles().size(), 2u);
        QWidget* small = section->grid()->tiles()[1];
        EXPECT_LT(small->width(), view.grid()->tiles()[0]->width()) << width;
        EXPECT_EQ(small->accessibleDescription(),
                  QStringLiteral("95.0% \u00B7 96 matching points \u00B7 ") + QDir::toNativeSeparators(frames[2]));
        EXPECT_FALSE(view.similarBesideMatch()->isVisible()) << "every frame beside the match verified";
        QTest::mouseClick(small, Qt::LeftButton, Qt::NoModifier, QPoint(small->width() / 2, 20));
        EXPECT_EQ(opened, QStringList{frames[2]});
        opened.clear();
    }

    // A photo that did not verify is no frame of the session, however close; beside a higher
    // percentage the match says why it was named.
    const SearchResult alike = resultFor(frames[2], 0.975, false, 13);
    view.showResults({match}, {others[0], alike});
    EXPECT_EQ(view.relatedSection()->grid()->tiles().size(), 1u);
    EXPECT_TRUE(view.similarBesideMatch()->isVisible());
    EXPECT_EQ(view.similarBesideMatch()->title(), QStringLiteral("Similar photos"));
    ASSERT_EQ(view.similarBesideMatch()->grid()->tiles().size(), 1u);
    EXPECT_EQ(static_cast<SearchResultCard*>(view.grid()->tiles()[0])->verificationText(),
              QStringLiteral("Exact original \u00B7 chosen by matching points (412)"));

    view.showResults({}, {others[0]});
    ASSERT_TRUE(view.showsNoMatch());
    EXPECT_EQ(view.relatedSection()->title(), QStringLiteral("Similar photos"));
    ASSERT_EQ(view.relatedSection()->grid()->tiles().size(), 1u);
    QTest::mouseClick(view.relatedSection()->grid()->tiles()[0], Qt::LeftButton, Qt::NoModifier, QPoint(40, 20));
    EXPECT_EQ(opened, QStringList{frames[1]});

    // Frames verification could not tell apart: none is the match, and the notice says why.
    view.showResults({}, {others[0], others[1]}, true);
    ASSERT_TRUE(view.showsNoMatch());
    EXPECT_EQ(view.noMatch()->title(), QStringLiteral("Several Frames Fit This Print"));
    EXPECT_EQ(view.relatedSection()->title(), QStringLiteral("Frames of this session"));
    EXPECT_EQ(view.relatedSection()->grid()->tiles().size(), 2u);

    view.showResults({}, {});
    EXPECT_EQ(view.noMatch()->title(), QStringLiteral("No Matching Photographs Found"));
    EXPECT_FALSE(view.relatedSection()->isVisible()) << "no similar photos, only the notice";

    // Closer photos on a disconnected drive are not "no match".
    view.showResults({}, {}, false, true);
    EXPECT_EQ(view.noMatch()->title(), QStringLiteral("The Closest Photos Are on a Disconnected Drive"));
    EXPECT_EQ(view.noMatch()->line(0), QStringLiteral("Connect the drive and search again: this print may be one of them."));
}

// Photos set aside on a disconnected drive are warned of on the search screen before a search, with
// their number, and the warning goes when they are back.
TEST_F(SearchResultsTest, TheScreenWarnsOfPhotosOnADisconnectedDrive)
{
    const QStringList photos = buildLibrary(3);
    auto& repository = env.registry().get<IPhotoRepository>();
    std::vector<qint64> ids;
    for (const QString& path : photos.mid(0, 2)) {
        const auto photo = kavren::test::waitFor(repository.getPhotoByPath(path));
        ASSERT_TRUE(photo && photo->id);
        ids.push_back(*photo->id);
        kavren::test::waitFor(repository.updatePhotoStatus(*photo->id, PhotoStatus::temporarilyUnavailable));
    }
    SearchScreen screen(env.context());
    screen.resize(420, 800);
    screen.show();
    ASSERT_TRUE(waitUntil([&] { return screen.offlineWarning()->isVisible(); }, 5s));
    EXPECT_EQ(screen.offlineWarning()->text(),
              QStringLiteral("2 photos are on a drive that is not connected: they cannot be found until it is back"));
    EXPECT_FALSE(screen.noModelWarning()->isVisible()) << "the test model is loaded";

    for (const qint64 id : ids)
        kavren::test::waitFor(repository.updatePhotoStatus(id, PhotoStatus::indexed));
    const QString print = writeFile(prints.path(), QStringLiteral("print.jpg"), photographedPrint(patternImage(800, 600, 2), 1));
    kavren::test::waitFor(search().selectImageFile(print));
    EXPECT_TRUE(waitUntil([&] { return !screen.offlineWarning()->isVisible(); }, 5s)) << "counted again for the new still";
}

} // namespace
} // namespace kavren::test
