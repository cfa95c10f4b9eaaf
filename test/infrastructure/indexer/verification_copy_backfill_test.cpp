#include "infrastructure/indexer/verification_copy_backfill.h"

#include "indexer_harness.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace kavren;
using namespace kavren::test;

// A library indexed before verification copies existed gets them, each file reported as the run's
// progress; a run cancelled meanwhile leaves the rest to the next one, and a copy found damaged
// at the next start is made again.
TEST(VerificationCopyBackfill, AnExistingLibraryGetsItsCopiesInTheBackground)
{
    IndexerHarness h;
    const LibraryRoot root = h.addRootWithPhotos("archive", 6);
    h.thumbnails.setCopyFolder(QString());
    h.run();
    const QStringList files = IndexerHarness::filesOf(root);
    ASSERT_EQ(h.stats().indexed, 6);
    const auto madeCount = [&] {
        return std::count_if(files.begin(), files.end(), [&](const QString& file) { return h.copies.isCurrent(file); });
    };
    ASSERT_EQ(madeCount(), 0);

    ManualRunControl control;
    const auto reportProgress = control.reportProgress;
    control.reportProgress = [&](std::optional<QString> currentFileName, bool force) {
        if (control.reports.size() == 2)
            control.cancelled = true;
        return reportProgress(std::move(currentFileName), force);
    };
    VerificationCopyBackfill backfill(h.photos, control);
    EXPECT_EQ(test::waitFor(backfill.run(h.copies)), 3) << "the file reported when the cancel came is finished";
    EXPECT_EQ(madeCount(), 3);
    control.cancelled = false;
    EXPECT_EQ(test::waitFor(backfill.run(h.copies)), 3);
    EXPECT_EQ(madeCount(), 6);
    QStringList reported;
    for (const ManualRunControl::Report& report : control.reports)
        reported << report.currentFileName.value_or(QString());
    reported.sort();
    QStringList names;
    for (const QString& file : files)
        names << QFileInfo(file).fileName();
    names.sort();
    EXPECT_EQ(reported, names);
    EXPECT_EQ(h.stats().indexed, 6) << "no photo indexed again";

    // Damaged while the program was closed: the start-up's pass makes it again.
    QFile damaged(h.copies.copyPath(files.front()));
    ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
    damaged.write("XXXX");
    damaged.close();
    h.thumbnails.setCopyFolder(h.copies.folder());
    h.indexer = std::make_unique<LibraryIndexer>(50, *h.embedding, h.libraries, h.photos, h.thumbnails, h.index);
    bool running = false;
    QObject::connect(h.indexer.get(), &LibraryIndexer::progress,
                     [&](const IndexingProgress& progress) { running = running || progress.isRunning; });
    test::waitFor(h.indexer->makeMissingCopies());
    EXPECT_EQ(madeCount(), 6);
    EXPECT_TRUE(running) << "shown as a run";
    EXPECT_FALSE(h.indexer->isRunning());
}
