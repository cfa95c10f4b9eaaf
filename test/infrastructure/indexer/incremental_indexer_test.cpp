#include "infrastructure/indexer/incremental_indexer.h"

#include "hostile_expectations.h"
#include "indexer_harness.h"
#include "infrastructure/watcher/directory_watcher_service.h"
#include "infrastructure/watcher/event_recorder.h"
#include "support/log_capture.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>

using namespace kavren;
using namespace kavren::test;
using Type = FileWatchEventType;

namespace {

// Publishes the events a test scripts, as the watcher does once they have settled.
class ScriptedWatcher : public IDirectoryWatcherService {
public:
    QCoro::Task<> startWatching(std::vector<LibraryRoot>) override { co_return; }
    QCoro::Task<> updateRoots(std::vector<LibraryRoot>) override { co_return; }
    QCoro::Task<> stopWatching() override { co_return; }
    bool isWatching() const override { return true; }
    QStringList activePaths() const override { return {}; }
    bool watchesRoot(qint64) const override { return false; }

    void publish(const FileWatchEvent& event) { Q_EMIT events(event); }
};

void setModified(const QString& path, const QDateTime& time)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class IncrementalIndexerTest : public ::testing::Test {
protected:
    // A watched root of the archive; the harness's model gives every indexed photo a vector.
    IndexerHarness h{50, Model::test};
    LibraryRoot root = h.addRootWithPhotos("watched", 0);
    ScriptedWatcher scripted;
    std::unique_ptr<IncrementalIndexer> incremental;
    std::unique_ptr<EventRecorder> processed;

    QString at(const QString& name) const { return SqlitePhotoRepository::normalisePath(root.path + "/" + name); }

    FileWatchEvent event(Type type, const QString& name, std::optional<QString> dest = std::nullopt) const
    {
        return {type, at(name), dest ? std::optional(at(*dest)) : std::nullopt, *root.id};
    }

    // Photos written an hour ago, so that a later write is a change.
    void writeOldJpeg(const QString& path, int seed)
    {
        IndexerHarness::writeJpeg(path, seed);
        setModified(path, QDateTime::currentDateTime().addSecs(-3600));
    }

    // A photo indexed with its vector whose file is then deleted.
    Photo indexedThenRemoved(const QString& name)
    {
        writeOldJpeg(at(name), 1);
        h.run();
        EXPECT_TRUE(QFile::remove(at(name)));
        return *photoAt(name);
    }

    void listenTo(IDirectoryWatcherService& watcher)
    {
        incremental = std::make_unique<IncrementalIndexer>(watcher, h.photos, *h.indexer, h.index);
        processed = std::make_unique<EventRecorder>(incremental.get(), &IncrementalIndexer::processedEvents);
        incremental->start();
    }

    // Waits until that many events were republished and the library indexer is idle again.
    bool settled(std::size_t events)
    {
        return waitUntil([&] { return processed->size() >= events && !h.indexer->isRunning(); }, 60s);
    }

    bool hasVector(qint64 id) const
    {
        const std::vector<qint64> ids = h.index.indexedPhotoIds();
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    }

    std::optional<Photo> photoAt(const QString& name) { return test::waitFor(h.photos.getPhotoByPath(at(name))); }

    // Exactly the INDEXED photos have a vector.
    void expectIndexAgreesWithTable()
    {
        std::vector<qint64> indexed;
        for (const Photo& photo : h.allPhotos())
            if (photo.status == PhotoStatus::indexed)
                indexed.push_back(*photo.id);
        std::vector<qint64> held = h.index.indexedPhotoIds();
        std::sort(held.begin(), held.end());
        EXPECT_EQ(held, indexed);
    }
};

} // namespace

TEST_F(IncrementalIndexerTest, ChangesInAWatchedFolderReachTheLibrary)
{
    const std::pair<const char*, int> photos[] = {{"a.jpg", 1}, {"x.jpg", 2}, {"y.jpg", 3}, {"z.jpg", 4}};
    for (const auto& [name, seed] : photos)
        writeOldJpeg(at(name), seed);
    writeFile(root.path, "notes.txt", encodeImage(patternImage(48, 36, 5), "png"));
    const QString elsewhere = h.archive.filePath("elsewhere");
    for (int i = 1; i <= 3; ++i)
        IndexerHarness::writeJpeg(QString("%1/%2.jpg").arg(elsewhere).arg(i), 10 + i);
    writeFile(elsewhere, "readme.txt", "text");
    h.run();
    const Photo a = *photoAt("a.jpg"), x = *photoAt("x.jpg"), y = *photoAt("y.jpg"), z = *photoAt("z.jpg");
    const int completedBefore = h.photos.completed;
    DirectoryWatcherService watcher;
    test::waitFor(watcher.startWatching({root}));
    listenTo(watcher);
    LogCapture log;

    ASSERT_TRUE(QFile::rename(at("a.jpg"), at("b.jpg")));
    ASSERT_TRUE(QFile::rename(at("x.jpg"), at("x.txt")));
    ASSERT_TRUE(QFile::rename(at("notes.txt"), at("c.png")));
    ASSERT_TRUE(QDir().mkdir(at("copied")));
    for (const char* name : {"1.jpg", "2.jpg", "3.jpg", "readme.txt"})
        ASSERT_TRUE(QFile::copy(elsewhere + "/" + name, at(QString("copied/") + name)));
    // Saved again as it was: same bytes, modification time within the second.
    writeFile(root.path, "y.jpg", contentOf(at("y.jpg")));
    setModified(at("y.jpg"), y.modifiedAt->addMSecs(500));
    IndexerHarness::writeJpeg(at("z.jpg"), 40);

    ASSERT_TRUE(settled(8));
    runEventLoopFor(700ms);
    EXPECT_EQ(processed->sorted(),
              EventRecorder::sortedEvents(
                  {event(Type::moved, "a.jpg", "b.jpg"), event(Type::moved, "x.jpg", "x.txt"),
                   event(Type::moved, "notes.txt", "c.png"), event(Type::created, "copied/1.jpg"),
                   event(Type::created, "copied/2.jpg"), event(Type::created, "copied/3.jpg"),
                   event(Type::modified, "y.jpg"), event(Type::modified, "z.jpg")}));

    // Renamed: the same row, hash, thumbnail and vector under the new path.
    const Photo b = *photoAt("b.jpg");
    EXPECT_EQ(b.id, a.id);
    EXPECT_EQ(b.fileName, "b.jpg");
    EXPECT_EQ(b.status, PhotoStatus::indexed);
    EXPECT_EQ(b.fileHash, a.fileHash);
    EXPECT_EQ(b.thumbnailPath, a.thumbnailPath);
    EXPECT_EQ(b.embeddingKey, a.embeddingKey);
    EXPECT_TRUE(hasVector(*a.id));
    EXPECT_FALSE(photoAt("a.jpg"));
    EXPECT_TRUE(log.contains(QString("Incremental: Renamed photo id=%1 to %2").arg(*a.id).arg(at("b.jpg"))));

    // Given a name the library does not take: DELETED without its vector.
    EXPECT_EQ(photoAt("x.jpg")->status, PhotoStatus::deleted);
    EXPECT_FALSE(hasVector(*x.id));
    EXPECT_TRUE(log.contains(QString("Incremental: Moved away, marked photo id=%1 as DELETED").arg(*x.id)));

    // Given a name the library takes, and copied in: new photos.
    EXPECT_EQ(photoAt("c.png")->status, PhotoStatus::indexed);
    int copied = 0;
    for (const Photo& photo : h.allPhotos())
        if (photo.filePath.startsWith(at("copied/"))) {
            ++copied;
            EXPECT_EQ(photo.status, PhotoStatus::indexed);
        }
    EXPECT_EQ(copied, 3);
    EXPECT_EQ(log.messages(LogLevel::info).filter("Incremental: Queued new photo ").size(), 3);

    // Saved unchanged: left alone. Edited: indexed again, its vector replaced.
    EXPECT_TRUE(log.contains("Incremental: Skipped unchanged photo " + at("y.jpg")));
    EXPECT_EQ(photoAt("y.jpg")->updatedAt, y.updatedAt);
    EXPECT_TRUE(log.contains("Incremental: Re-queued modified photo z.jpg"));
    const Photo edited = *photoAt("z.jpg");
    EXPECT_EQ(edited.status, PhotoStatus::indexed);
    EXPECT_NE(edited.fileHash, z.fileHash);
    const auto hits = test::waitFor(h.index.search(test::waitFor(h.embedding->generateEmbeddingFromFile(at("z.jpg"))), 1));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits.front().photoId, *z.id);
    EXPECT_GT(hits.front().similarity, 0.999);

    EXPECT_EQ(h.photos.completed - completedBefore, 5) << "three copied, c.png and the edited z.jpg";
    expectIndexAgreesWithTable();

    // The verification copies follow: moved with the rename, gone with the deletion, made again
    // for the edit, made for the new photos.
    for (const char* name : {"b.jpg", "z.jpg", "c.png", "copied/1.jpg", "copied/2.jpg", "copied/3.jpg"})
        EXPECT_TRUE(h.copies.isCurrent(at(name))) << name;
    for (const char* name : {"a.jpg", "x.jpg"})
        EXPECT_FALSE(QFile::exists(h.copies.copyPath(at(name)))) << name;
}

TEST_F(IncrementalIndexerTest, EventsAboutFilesTheLibraryDoesNotKnowOrHasAlreadyDropped)
{
    const Photo d = indexedThenRemoved("d.jpg");
    IndexerHarness::writeJpeg(at("unknown.jpg"), 2);
    writeFile(root.path, "empty.jpg", "");
    LogCapture log;
    listenTo(scripted);
    incremental->start();

    const std::vector<FileWatchEvent> events = {
        event(Type::modified, "unknown.jpg"), event(Type::deleted, "d.jpg"),      event(Type::deleted, "d.jpg"),
        event(Type::created, "missing.jpg"),  event(Type::created, "empty.jpg"), event(Type::modified, "empty.jpg"),
    };
    for (const FileWatchEvent& e : events)
        scripted.publish(e);

    ASSERT_TRUE(settled(events.size()));
    runEventLoopFor(100ms);
    EXPECT_EQ(processed->sorted(), EventRecorder::sortedEvents(events)) << "each once, though start ran twice";
    EXPECT_EQ(log.count("IncrementalIndexer listening to filesystem changes."), 1);
    EXPECT_TRUE(log.contains("Incremental event received: FileWatchEventType.modified -> " + at("unknown.jpg")));

    // A modification of a file the library does not know is a creation.
    EXPECT_TRUE(log.contains("Incremental: Queued new photo unknown.jpg"));
    EXPECT_EQ(photoAt("unknown.jpg")->status, PhotoStatus::indexed);

    // The second deletion finds the photo DELETED already and changes nothing.
    EXPECT_EQ(log.count(QString("Incremental: Marked photo id=%1 as DELETED (%2)").arg(*d.id).arg(at("d.jpg"))), 1);
    EXPECT_EQ(photoAt("d.jpg")->status, PhotoStatus::deleted);
    EXPECT_FALSE(hasVector(*d.id));

    // Missing and empty files are not merged.
    EXPECT_FALSE(photoAt("missing.jpg"));
    EXPECT_FALSE(photoAt("empty.jpg"));
    expectIndexAgreesWithTable();
}

TEST_F(IncrementalIndexerTest, MovesOfPhotosWithoutAResultOrOntoAnotherPhoto)
{
    // Renamed on disk after it was queued; processed before the move arrived, it failed.
    IndexerHarness::writeJpeg(at("lagging.jpg"), 1);
    const Photo lagging = h.discover(at("lagging.jpg"), *root.id);
    ASSERT_TRUE(QFile::rename(at("lagging.jpg"), at("arrived.jpg")));
    // Two indexed photos; p is then moved over q's file.
    for (const auto& [name, seed] : {std::pair{"p.jpg", 2}, std::pair{"q.jpg", 3}}) {
        writeOldJpeg(at(name), seed);
        h.discover(at(name), *root.id);
    }
    test::waitFor(h.indexer->processPendingQueue());
    ASSERT_EQ(photoAt("lagging.jpg")->status, PhotoStatus::failed);
    const Photo p = *photoAt("p.jpg"), q = *photoAt("q.jpg");
    ASSERT_EQ(std::rename(at("p.jpg").toLocal8Bit().constData(), at("q.jpg").toLocal8Bit().constData()), 0);
    LogCapture log;
    listenTo(scripted);

    scripted.publish(event(Type::moved, "lagging.jpg", "arrived.jpg"));
    scripted.publish(event(Type::moved, "p.jpg", "q.jpg"));

    ASSERT_TRUE(settled(2));
    const Photo arrived = *photoAt("arrived.jpg");
    EXPECT_EQ(arrived.id, lagging.id);
    EXPECT_EQ(arrived.status, PhotoStatus::indexed);
    EXPECT_TRUE(hasVector(*arrived.id));

    EXPECT_TRUE(log.contains(QString("Incremental: Moved onto photo id=%1, marked photo id=%2 as DELETED").arg(*q.id).arg(*p.id)));
    EXPECT_EQ(photoAt("p.jpg")->status, PhotoStatus::deleted);
    const Photo replaced = *photoAt("q.jpg");
    EXPECT_EQ(replaced.id, q.id);
    EXPECT_EQ(replaced.status, PhotoStatus::indexed);
    EXPECT_EQ(replaced.fileHash, p.fileHash) << "q.jpg now holds p's picture";
    expectIndexAgreesWithTable();
}

TEST_F(IncrementalIndexerTest, AFailingStoreOperationEndsOnlyItsOwnEvent)
{
    IndexerHarness::writeJpeg(at("bad.jpg"), 1);
    IndexerHarness::writeJpeg(at("good.jpg"), 2);
    h.photos.upsertFails = [](const Photo& photo) { return photo.fileName == "bad.jpg"; };
    LogCapture log;
    listenTo(scripted);

    scripted.publish(event(Type::created, "bad.jpg"));
    scripted.publish(event(Type::created, "good.jpg"));

    ASSERT_TRUE(settled(1));
    const std::vector<LogRecord> severe = [&] {
        std::vector<LogRecord> found;
        std::copy_if(log.records().begin(), log.records().end(), std::back_inserter(found),
                     [](const LogRecord& r) { return r.level == LogLevel::severe; });
        return found;
    }();
    ASSERT_EQ(severe.size(), 1u);
    EXPECT_EQ(severe.front().tag, "Incremental");
    EXPECT_EQ(severe.front().message, "Failed to process incremental event for " + at("bad.jpg"));
    EXPECT_EQ(severe.front().error, "Exception: Failed to upsert photo");
    EXPECT_EQ(processed->events(), std::vector{event(Type::created, "good.jpg")});
    EXPECT_EQ(photoAt("good.jpg")->status, PhotoStatus::indexed);
    EXPECT_FALSE(photoAt("bad.jpg"));
}

TEST_F(IncrementalIndexerTest, HandlingsStillWaitingWhenTheIndexerGoesFinishSafely)
{
    const Photo d = indexedThenRemoved("d.jpg");
    IndexerHarness::writeJpeg(at("new.jpg"), 2);
    h.photos.upsertGate.closed = true;
    h.photos.statusGate.closed = true;
    LogCapture log;
    listenTo(scripted);

    scripted.publish(event(Type::created, "new.jpg"));
    scripted.publish(event(Type::deleted, "d.jpg"));
    ASSERT_TRUE(waitUntil([&] { return h.photos.upsertGate.waiting == 1 && h.photos.statusGate.waiting == 1; }, 10s));
    incremental.reset();
    h.photos.upsertGate.closed = false;
    h.photos.statusGate.closed = false;

    const QString marked = QString("Incremental: Marked photo id=%1 as DELETED (%2)").arg(*d.id).arg(at("d.jpg"));
    ASSERT_TRUE(waitUntil([&] { return log.contains(marked) && log.contains("Pending queue processing finished."); }, 60s));
    EXPECT_EQ(photoAt("new.jpg")->status, PhotoStatus::indexed);
    EXPECT_EQ(photoAt("d.jpg")->status, PhotoStatus::deleted);
    EXPECT_FALSE(hasVector(*d.id));
    EXPECT_EQ(processed->size(), 0u);
}

TEST_F(IncrementalIndexerTest, ThreeHundredWatchedDeletionsWriteTheIndexFileAtMostTwice)
{
    // Indexed photos with vectors of their own, made without the model to keep the test quick.
    const auto nameOf = [](int i) { return QString("storm%1.jpg").arg(i); };
    for (int i = 0; i < 300; ++i) {
        writeFile(root.path, nameOf(i), "stands for a photo");
        const Photo photo = h.discover(at(nameOf(i)), *root.id);
        test::waitFor(h.photos.SqlitePhotoRepository::updatePhotoStatus(*photo.id, PhotoStatus::indexed));
        test::waitFor(h.index.add(*photo.id, std::vector<double>(512, 1.0 + i)));
    }
    test::waitFor(h.index.save());
    h.index.savesAt.clear();
    DirectoryWatcherService watcher;
    test::waitFor(watcher.startWatching({root}));
    listenTo(watcher);

    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(QFile::remove(at(nameOf(i))));

    ASSERT_TRUE(settled(300));
    ASSERT_TRUE(waitUntil([&] { return !h.index.hasUnsavedChanges(); }, 10s));
    EXPECT_LE(h.index.savesAt.size(), 2u);
    for (const Photo& photo : h.allPhotos())
        EXPECT_EQ(photo.status, PhotoStatus::deleted) << photo.filePath.toStdString();
    expectIndexAgreesWithTable();
    LocalVectorIndexService saved;
    test::waitFor(saved.initialize(AppPaths::vectorIndexPath()));
    EXPECT_TRUE(saved.indexedPhotoIds().empty());
}

TEST_F(IncrementalIndexerTest, HostileFilesDroppedIntoAWatchedFolderEachEndAsTheyShouldAndDisturbNothing)
{
    for (int i = 0; i < 3; ++i)
        writeOldJpeg(at(QString("kept%1.jpg").arg(i)), i + 1);
    h.run();
    const std::vector<Photo> kept = h.allPhotos();
    QTemporaryDir staging;
    const std::vector<HostileFile> corpus = writeHostileCorpus(staging.path());
    DirectoryWatcherService watcher;
    test::waitFor(watcher.startWatching({root}));
    listenTo(watcher);

    // Every third file of the corpus, written into the watched folder as a copy would.
    std::vector<std::pair<HostileFile, QString>> dropped;
    std::set<HostileOutcome> outcomes;
    for (std::size_t i = 0; i < corpus.size(); i += 3) {
        const QString name = QString(corpus[i].name).replace('/', '_');
        writeFile(root.path, name, contentOf(corpus[i].path));
        dropped.emplace_back(corpus[i], at(name));
        outcomes.insert(corpus[i].outcome);
    }
    ASSERT_EQ(outcomes.size(), 4u) << "the files dropped hold every kind of outcome";
    const auto allHandled = [&] {
        if (h.indexer->isRunning())
            return false;
        for (const auto& [file, path] : dropped) {
            const std::optional<Photo> photo = test::waitFor(h.photos.getPhotoByPath(path));
            if (file.outcome != HostileOutcome::empty
                && (!photo || (photo->status != PhotoStatus::indexed && photo->status != PhotoStatus::failed)))
                return false;
        }
        return true;
    };
    ASSERT_TRUE(waitUntil(allHandled, 120s));
    runEventLoopFor(700ms);

    const std::vector<qint64> vectors = h.index.indexedPhotoIds();
    for (const auto& [file, path] : dropped)
        expectHandled(file, path, photoAt(QFileInfo(path).fileName()), vectors);
    for (const Photo& before : kept) {
        const Photo after = *test::waitFor(h.photos.getPhotoByPath(before.filePath));
        EXPECT_EQ(after.status, PhotoStatus::indexed);
        EXPECT_EQ(after.fileHash, before.fileHash);
        EXPECT_EQ(after.updatedAt, before.updatedAt) << "left alone";
        EXPECT_TRUE(hasVector(*before.id));
    }
    expectIndexAgreesWithTable();

    // A photo copied halfway fails; once the copy completes it is indexed.
    const QByteArray photo = encodeImage(patternImage(80, 60, 9), "jpeg", 90);
    writeFile(root.path, "half_copied.jpg", photo.left(photo.size() / 2));
    const auto statusIs = [&](PhotoStatus status) {
        return [this, status] {
            const std::optional<Photo> found = photoAt("half_copied.jpg");
            return !h.indexer->isRunning() && found && found->status == status;
        };
    };
    ASSERT_TRUE(waitUntil(statusIs(PhotoStatus::failed), 60s));
    writeFile(root.path, "half_copied.jpg", photo);
    ASSERT_TRUE(waitUntil(statusIs(PhotoStatus::indexed), 60s));
    EXPECT_EQ(photoAt("half_copied.jpg")->width, 80);
    runEventLoopFor(700ms);
    expectIndexAgreesWithTable();
}
