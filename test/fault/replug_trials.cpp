// Unplugs and plugs back one library folder (renamed away and back, as a drive that goes and
// comes) again and again while the program runs and indexes new photos copied into another watched
// folder. After each unplug every photo of the drive must be set aside as unavailable; after each
// return every one must be INDEXED again with its hash, thumbnail and embedding key, none may have
// been processed again (a trigger records every row that enters PROCESSING), and none may be lost.
// At the end the new photos must all be indexed and the index file must agree with the database.
// Prints the time the program took to notice each change.
// Usage: replug_trials [--cycles N] [--photos N] [--arrivals N]

#include "core/utils/app_paths.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/database/sql_runner.h"
#include "support/cli_environment.h"
#include "support/library_state.h"
#include "support/test_images.h"
#include "support/trial_program.h"
#include "support/wait_for.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>

using namespace kavren;
using namespace kavren::test;

namespace {

constexpr int kNoticeTimeoutMs = 20000;

// What must survive an unplug: the row's content identity, thumbnail and embedding.
struct Kept {
    QString hash;
    QString thumbnail;
    QString key;
    bool operator==(const Kept&) const = default;
};

// The drive's photos by id, read beside the running program (which holds the database open).
struct DriveRows {
    std::map<qint64, Kept> kept;
    std::map<QString, int> byStatus;
    int reprocessed = 0; // rows of the drive that entered PROCESSING since the trial began
};

class ReplugTrials {
public:
    ReplugTrials(int photos, int arrivals) : photos_(photos), arrivals_(arrivals) {}

    // Indexes the drive and an empty folder for arrivals, then arms the PROCESSING trigger.
    bool prepare()
    {
        QDir().mkpath(drive());
        QDir().mkpath(incoming());
        for (int i = 0; i < photos_; ++i)
            writeFile(drive(), QStringLiteral("photo%1.jpg").arg(i, 4, 10, QLatin1Char('0')),
                      encodeImage(patternImage(96, 64, i + 1), "jpeg", 90));
        const CliResult indexed = cli_.run({QStringLiteral("index"), drive(), incoming()});
        if (indexed.exitCode != 0) {
            std::fprintf(stderr, "indexing the drive failed: %s\n", qPrintable(indexed.err));
            return false;
        }
        AppDatabase database;
        test::waitFor(database.init());
        SqlRunner& sql = database.sql();
        sql.execute("CREATE TABLE trial_processing (photo_id INTEGER NOT NULL)");
        sql.execute("CREATE TRIGGER trial_processing_seen AFTER UPDATE OF status ON photos "
                    "WHEN NEW.status = 'PROCESSING' BEGIN INSERT INTO trial_processing VALUES (NEW.id); END");
        for (const QVariantMap& root : sql.select("SELECT id, path FROM library_roots")) {
            if (QDir::cleanPath(root.value(QStringLiteral("path")).toString()) == QDir::cleanPath(drive()))
                driveId_ = root.value(QStringLiteral("id")).toLongLong();
        }
        initial_ = readDrive();
        return int(initial_.kept.size()) == photos_ && initial_.byStatus[QStringLiteral("INDEXED")] == photos_;
    }

    bool start()
    {
        host_ = cli_.start({}, QStringLiteral(KAVREN_WATCHING_HOST));
        QByteArray said;
        while (!said.contains('\n') && host_->waitForReadyRead(120000))
            said += host_->readAllStandardOutput();
        if (said.trimmed() != "ready") {
            std::fprintf(stderr, "the program did not start watching: %s\n", said.constData());
            return false;
        }
        return true;
    }

    // One unplug and return while new photos arrive; gives false with a reason when a check fails.
    bool cycle(int number, QString& outcome)
    {
        for (int i = 0; i < arrivals_; ++i) {
            const int seed = 1000 + number * arrivals_ + i;
            writeFile(incoming(), QStringLiteral("new%1.jpg").arg(seed), encodeImage(patternImage(1200, 800, seed), "jpeg", 92));
        }
        QThread::msleep(300); // the arrivals are being indexed when the drive goes

        QElapsedTimer clock;
        clock.start();
        if (!QDir().rename(drive(), away())) {
            outcome = QStringLiteral("cannot rename the drive away");
            return false;
        }
        const std::optional<DriveRows> unplugged = waitForDrive(QStringLiteral("TEMPORARILY_UNAVAILABLE"));
        if (!unplugged) {
            outcome = QStringLiteral("not every photo was set aside within %1 ms: %2").arg(kNoticeTimeoutMs).arg(last_);
            return false;
        }
        unplugMs_.push_back(int(clock.elapsed()));

        clock.restart();
        if (!QDir().rename(away(), drive())) {
            outcome = QStringLiteral("cannot rename the drive back");
            return false;
        }
        const std::optional<DriveRows> back = waitForDrive(QStringLiteral("INDEXED"));
        if (!back) {
            outcome = QStringLiteral("not every photo was INDEXED again within %1 ms: %2").arg(kNoticeTimeoutMs).arg(last_);
            return false;
        }
        replugMs_.push_back(int(clock.elapsed()));
        if (back->kept != initial_.kept) {
            outcome = QStringLiteral("a photo of the drive lost its row, hash, thumbnail or key");
            return false;
        }
        if (back->reprocessed != 0) {
            outcome = QStringLiteral("%1 photos of the drive were processed again").arg(back->reprocessed);
            return false;
        }
        outcome = QStringLiteral("set aside after %1 ms, INDEXED again after %2 ms")
                      .arg(unplugMs_.back())
                      .arg(replugMs_.back());
        return true;
    }

    // Waits for the arrivals, quits the program and checks what it left.
    bool finish(int cycles, QString& outcome)
    {
        const int expected = cycles * arrivals_;
        QElapsedTimer clock;
        clock.start();
        int indexedArrivals = 0;
        while ((indexedArrivals = countArrivals()) < expected && clock.elapsed() < 300000)
            QThread::msleep(100);
        host_->write("quit\n");
        host_->waitForBytesWritten();
        if (!host_->waitForFinished(120000)) {
            host_->kill();
            host_->waitForFinished();
        }
        const LibraryState state = readLibraryState();
        const DriveRows drive = readDrive();
        outcome = QStringLiteral("%1 of %2 arrivals indexed, %3 photos INDEXED, %4 vectors, index file %5")
                      .arg(indexedArrivals)
                      .arg(expected)
                      .arg(state.indexed)
                      .arg(state.vectorIds.size())
                      .arg(state.agrees() ? QStringLiteral("agrees") : QStringLiteral("DISAGREES"));
        return indexedArrivals == expected && state.agrees() && drive.kept == initial_.kept && drive.reprocessed == 0;
    }

    const std::vector<int>& unplugMs() const { return unplugMs_; }
    const std::vector<int>& replugMs() const { return replugMs_; }

private:
    QString drive() const { return home_.filePath(QStringLiteral("drive")); }
    QString away() const { return home_.filePath(QStringLiteral("drive-unplugged")); }
    QString incoming() const { return home_.filePath(QStringLiteral("incoming")); }

    std::optional<DriveRows> waitForDrive(const QString& status)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < kNoticeTimeoutMs) {
            const DriveRows rows = readDrive();
            if (rows.byStatus.count(status) && rows.byStatus.at(status) == photos_ && int(rows.kept.size()) == photos_)
                return rows;
            last_.clear();
            for (const auto& [name, count] : rows.byStatus)
                last_ += QStringLiteral("%1 %2 ").arg(count).arg(name);
            QThread::msleep(25);
        }
        return std::nullopt;
    }

    DriveRows readDrive() const
    {
        DriveRows rows;
        try {
            SQLite::Database database(AppPaths::databasePath().toStdString(), SQLite::OPEN_READONLY);
            database.setBusyTimeout(5000);
            SQLite::Statement query(database, "SELECT id, status, file_hash, thumbnail_path, embedding_key FROM photos "
                                              "WHERE root_id = ?");
            query.bind(1, static_cast<int64_t>(driveId_));
            while (query.executeStep()) {
                rows.kept[query.getColumn(0).getInt64()] =
                    Kept{QString::fromStdString(query.getColumn(2).getString()),
                         QString::fromStdString(query.getColumn(3).getString()),
                         QString::fromStdString(query.getColumn(4).getString())};
                ++rows.byStatus[QString::fromStdString(query.getColumn(1).getString())];
            }
            SQLite::Statement seen(database, "SELECT COUNT(*) FROM trial_processing t JOIN photos p ON p.id = t.photo_id "
                                             "WHERE p.root_id = ?");
            seen.bind(1, static_cast<int64_t>(driveId_));
            if (seen.executeStep())
                rows.reprocessed = seen.getColumn(0).getInt();
        } catch (const std::exception&) {
            // Read again on the next poll.
        }
        return rows;
    }

    int countArrivals() const
    {
        try {
            SQLite::Database database(AppPaths::databasePath().toStdString(), SQLite::OPEN_READONLY);
            database.setBusyTimeout(5000);
            SQLite::Statement query(database, "SELECT COUNT(*) FROM photos WHERE status = 'INDEXED' AND file_name LIKE 'new%'");
            return query.executeStep() ? query.getColumn(0).getInt() : 0;
        } catch (const std::exception&) {
            return 0;
        }
    }

    const int photos_;
    const int arrivals_;
    QTemporaryDir home_;
    CliEnvironment cli_;
    std::unique_ptr<QProcess> host_;
    qint64 driveId_ = 0;
    DriveRows initial_;
    QString last_;
    std::vector<int> unplugMs_;
    std::vector<int> replugMs_;
};

void printFigures(const char* what, std::vector<int> ms)
{
    if (ms.empty())
        return;
    std::sort(ms.begin(), ms.end());
    std::printf("%s_ms: median %d, max %d\n", what, ms[ms.size() / 2], ms.back());
}

} // namespace

int main(int argc, char** argv)
{
    const TrialProgram program(argc, argv, {{"cycles", "unplugs and returns", "N", "20"},
                                            {"photos", "photos on the drive", "N", "167"},
                                            {"arrivals", "new photos copied in per cycle", "N", "8"}});
    const int cycles = program.value("cycles").toInt();
    ReplugTrials trials(program.value("photos").toInt(), program.value("arrivals").toInt());
    if (!trials.prepare()) {
        std::fprintf(stderr, "could not prepare the library\n");
        return 2;
    }
    if (!trials.start())
        return 2;
    int passed = 0;
    for (int i = 1; i <= cycles; ++i) {
        QString outcome;
        const bool ok = trials.cycle(i, outcome);
        std::printf("cycle %d: %s: %s\n", i, ok ? "passed" : "FAILED", qPrintable(outcome));
        std::fflush(stdout);
        if (!ok)
            break;
        ++passed;
    }
    QString outcome;
    const bool finished = trials.finish(passed, outcome);
    std::printf("end: %s: %s\n", finished ? "passed" : "FAILED", qPrintable(outcome));
    printFigures("set_aside", trials.unplugMs());
    printFigures("indexed_again", trials.replugMs());
    std::printf("cycles: %d\npassed: %d\n", cycles, passed);
    return passed == cycles && finished ? 0 : 1;
}
