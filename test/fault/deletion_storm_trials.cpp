// Deletes most photos of a watched library at once while the program runs and kills it with SIGKILL
// at a random moment while it applies the deletions, then starts it again. After the kill the index
// file must load and still hold every remaining photo; the restart must keep every remaining photo
// INDEXED with its vector, mark every deleted one DELETED and drop the vectors the killed run had
// removed without saving; the start after that must find the index and the database in full
// agreement. A first, undisturbed run quits once the deletions are applied and must leave them
// saved in the index file.
// Usage: deletion_storm_trials [--trials N] [--photos N] [--deletions N] [--seed N]

#include "core/utils/app_paths.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/database/sql_runner.h"
#include "support/cli_environment.h"
#include "support/kill_trials.h"
#include "support/library_state.h"
#include "support/test_images.h"
#include "support/trial_program.h"
#include "support/wait_for.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <cstdio>
#include <iterator>

using namespace kavren;
using namespace kavren::test;

namespace {

using IdSet = std::set<qint64>;

QString photoName(int i) { return QStringLiteral("photo%1.jpg").arg(i, 4, 10, QLatin1Char('0')); }

// Copies a folder with everything below it.
void copyFolder(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(source));
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(source, target);
    }
}

IdSet intersection(const IdSet& a, const IdSet& b)
{
    IdSet both;
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::inserter(both, both.begin()));
    return both;
}

bool includes(const IdSet& all, const IdSet& part) { return std::includes(all.begin(), all.end(), part.begin(), part.end()); }

class StormTrials {
public:
    StormTrials(int photos, int deletions) : photos_(photos), deletions_(deletions) {}

    // Indexes the archive once and keeps the data folder as every trial's starting point.
    bool prepare()
    {
        QDir().mkpath(archive());
        QDir().mkpath(staging());
        for (int i = 0; i < photos_; ++i)
            writeFile(staging(), photoName(i), encodeImage(patternImage(64, 48, i + 1), "jpeg", 90));
        restoreArchive();
        const CliResult indexed = cli_.run({QStringLiteral("index"), archive()});
        if (indexed.exitCode != 0) {
            std::fprintf(stderr, "indexing the archive failed: %s\n", qPrintable(indexed.err));
            return false;
        }
        copyFolder(AppPaths::dataFolder(), template_.path());
        AppDatabase database;
        test::waitFor(database.init());
        for (const QVariantMap& row : database.sql().select("SELECT id, file_name FROM photos")) {
            const qint64 id = row.value(QStringLiteral("id")).toLongLong();
            const bool deleted = row.value(QStringLiteral("file_name")).toString() < photoName(deletions_);
            (deleted ? deletedIds_ : keptIds_).insert(id);
        }
        return int(deletedIds_.size()) == deletions_ && int(keptIds_.size()) == photos_ - deletions_;
    }

    // Deletes the photos, waits until every one is DELETED and quits: the index file must then
    // hold exactly the remaining photos. Gives how long the deletions took, or -1.
    int undisturbedRun(QString& outcome)
    {
        const auto host = startHost(outcome);
        if (!host)
            return -1;
        QElapsedTimer clock;
        clock.start();
        deletePhotos();
        while (deletedRows() < deletions_ && clock.elapsed() < 120000)
            QThread::msleep(20);
        const int stormMs = int(clock.elapsed());
        QThread::msleep(300); // the last removals from the index follow their rows
        quit(*host);
        const LibraryState state = readLibraryState();
        if (!state.indexLoads || state.vectorIds != keptIds_ || state.indexedWithKey != keptIds_ ||
            state.deleted != deletedIds_) {
            outcome = describe("after quitting", state);
            return -1;
        }
        return stormMs;
    }

    bool trial(int killAfterMs, QString& outcome)
    {
        const auto host = startHost(outcome);
        if (!host)
            return false;
        deletePhotos();
        QThread::msleep(killAfterMs);
        host->kill();
        host->waitForFinished();

        const LibraryState afterKill = readLibraryState();
        if (!afterKill.indexLoads || !includes(afterKill.vectorIds, keptIds_)) {
            outcome = describe("after the kill", afterKill);
            return false;
        }
        const auto restarted = startHost(outcome);
        if (!restarted)
            return false;
        quit(*restarted);
        const LibraryState afterRestart = readLibraryState();
        if (!afterRestart.indexLoads || afterRestart.unfinished != 0 || afterRestart.indexedWithKey != keptIds_ ||
            afterRestart.deleted != deletedIds_ || !includes(afterRestart.vectorIds, keptIds_) ||
            !intersection(afterRestart.vectorIds, afterKill.deleted).empty()) {
            outcome = describe("after the restart", afterRestart);
            return false;
        }
        // Photos the restart found gone keep their vectors until the next start removes them.
        const CliResult status = cli_.run({QStringLiteral("status")});
        const LibraryState settled = readLibraryState();
        if (status.exitCode != 0 || !settled.agrees() || settled.indexedWithKey != keptIds_ ||
            settled.deleted != deletedIds_) {
            outcome = describe("at the next start", settled);
            return false;
        }
        outcome = QStringLiteral("%1 deletions applied before the kill, %2 vectors in the file")
                      .arg(afterKill.deleted.size())
                      .arg(afterKill.vectorIds.size());
        return true;
    }

    // Every trial starts from the indexed library with all its files.
    void reset()
    {
        QDir(AppPaths::dataFolder()).removeRecursively();
        copyFolder(template_.path(), AppPaths::dataFolder());
        restoreArchive();
    }

private:
    QString archive() const { return home_.filePath(QStringLiteral("archive")); }
    QString staging() const { return home_.filePath(QStringLiteral("staging")); }

    // Puts back the deleted files with their old modification times.
    void restoreArchive()
    {
        for (int i = 0; i < photos_; ++i) {
            const QString path = QDir(archive()).filePath(photoName(i));
            if (QFile::exists(path))
                continue;
            const QString original = QDir(staging()).filePath(photoName(i));
            QFile::copy(original, path);
            QFile copy(path);
            copy.open(QIODevice::ReadWrite);
            copy.setFileTime(QFileInfo(original).lastModified(), QFileDevice::FileModificationTime);
        }
    }

    void deletePhotos()
    {
        for (int i = 0; i < deletions_; ++i)
            QFile::remove(QDir(archive()).filePath(photoName(i)));
    }

    std::unique_ptr<QProcess> startHost(QString& outcome)
    {
        auto host = cli_.start({}, QStringLiteral(KAVREN_WATCHING_HOST));
        QByteArray said;
        while (!said.contains('\n') && host->waitForReadyRead(120000))
            said += host->readAllStandardOutput();
        if (said.trimmed() != "ready") {
            outcome = QStringLiteral("the program did not start watching: %1 %2")
                          .arg(QString::fromLocal8Bit(said.trimmed()),
                               QString::fromLocal8Bit(host->readAllStandardError().right(2000)));
            host->kill();
            host->waitForFinished();
            return nullptr;
        }
        return host;
    }

    static void quit(QProcess& host)
    {
        host.write("quit\n");
        host.waitForBytesWritten();
        if (!host.waitForFinished(120000)) {
            host.kill();
            host.waitForFinished();
        }
    }

    // Read beside the running program, which holds the database open.
    static int deletedRows()
    {
        try {
            SQLite::Database database(AppPaths::databasePath().toStdString(), SQLite::OPEN_READONLY);
            database.setBusyTimeout(5000);
            return database.execAndGet("SELECT COUNT(*) FROM photos WHERE status = 'DELETED'").getInt();
        } catch (const std::exception&) {
            return 0;
        }
    }

    QString describe(const char* when, const LibraryState& state) const
    {
        return QStringLiteral("%1: index %2, %3 vectors (%4 of the %5 remaining photos, %6 of the deleted), "
                              "%7 indexed, %8 deleted, %9 unfinished")
            .arg(QString::fromLatin1(when), state.indexLoads ? QStringLiteral("loads") : state.indexError)
            .arg(state.vectorIds.size())
            .arg(intersection(state.vectorIds, keptIds_).size())
            .arg(keptIds_.size())
            .arg(intersection(state.vectorIds, deletedIds_).size())
            .arg(state.indexed)
            .arg(state.deleted.size())
            .arg(state.unfinished);
    }

    const int photos_;
    const int deletions_;
    QTemporaryDir home_;
    QTemporaryDir template_;
    CliEnvironment cli_;
    IdSet deletedIds_;
    IdSet keptIds_;
};

} // namespace

int main(int argc, char** argv)
{
    const TrialProgram program(argc, argv, {{"trials", "number of kills", "N", "8"},
                                            {"photos", "photos in the library", "N", "400"},
                                            {"deletions", "photos deleted at once", "N", "300"},
                                            {"seed", "seed of the kill moments", "N", "20261216"}});
    StormTrials storm(program.value("photos").toInt(), program.value("deletions").toInt());
    if (!storm.prepare()) {
        std::fprintf(stderr, "could not prepare the library\n");
        return 2;
    }
    QString outcome;
    const int stormMs = storm.undisturbedRun(outcome);
    if (stormMs < 0) {
        std::fprintf(stderr, "undisturbed run failed: %s\n", qPrintable(outcome));
        return 2;
    }
    std::printf("undisturbed_storm_ms: %d\n", stormMs);

    // Kills fall anywhere from the first deletion until after the save that follows the last one.
    return runKillTrials(program.value("trials").toInt(), program.value("seed").toUInt(), stormMs + 2500,
                         [&](int killAfterMs, QString& trialOutcome) {
                             storm.reset();
                             return storm.trial(killAfterMs, trialOutcome);
                         });
}
