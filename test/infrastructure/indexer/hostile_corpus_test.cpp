#include "hostile_expectations.h"
#include "indexer_harness.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <iostream>

using namespace kavren;
using namespace kavren::test;

TEST(HostileCorpus, EveryFileIsIndexedOrFailsWithItsMessageAndTheRunGoesOn)
{
    IndexerHarness h(50, Model::test);
    const QString folder = h.archive.filePath("studio");
    const std::vector<HostileFile> corpus = writeHostileCorpus(folder);
    // A good photo beside the hostile files in every folder.
    QStringList photos;
    for (const HostileFile& file : corpus) {
        const QString photo = QFileInfo(file.path).absolutePath() + "/good_photo.jpg";
        if (!photos.contains(photo)) {
            IndexerHarness::writeJpeg(photo, int(photos.size()));
            photos << photo;
        }
    }
    test::waitFor(h.libraries.addLibraryRoot(folder));
    // When each photo's processing began: no file may hold the run up.
    QElapsedTimer clock;
    std::vector<qint64> starts;
    h.photos.afterStatus = [&](qint64, PhotoStatus status) {
        if (status == PhotoStatus::processing)
            starts.push_back(clock.elapsed());
    };

    clock.start();
    h.run();
    starts.push_back(clock.elapsed());

    const std::vector<qint64> vectors = h.index.indexedPhotoIds();
    for (const HostileFile& file : corpus)
        expectHandled(file, file.path, test::waitFor(h.photos.getPhotoByPath(file.path)), vectors);
    for (const QString& photo : photos)
        EXPECT_EQ(h.photoAt(photo).status, PhotoStatus::indexed) << photo.toStdString();

    qint64 longest = 0;
    for (std::size_t i = 1; i < starts.size(); ++i)
        longest = std::max(longest, starts[i] - starts[i - 1]);
    EXPECT_LT(longest, 60000) << "one file held the run up";
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::cout << "corpus files: " << corpus.size() << ", longest photo: " << longest
              << " ms, peak resident memory: " << usage.ru_maxrss / 1024 << " MB\n";
    ::testing::Test::RecordProperty("peak_resident_mb", int(usage.ru_maxrss / 1024));
}
