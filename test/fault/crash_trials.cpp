// Kills the command-line tool with SIGKILL at random moments while it indexes an archive, then starts
// it again: every photo must end INDEXED or FAILED, the vector index file must load after the kill and
// after the second run, and it must hold exactly the vectors of the indexed photos.
// Usage: crash_trials [--trials N] [--photos N] [--seed N]

#include "support/cli_environment.h"
#include "support/kill_trials.h"
#include "support/library_state.h"
#include "support/test_images.h"
#include "support/trial_program.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

using namespace kavren;
using namespace kavren::test;

namespace {

// Distinct small photos in nested folders, plus one file that only looks like a JPEG.
void writeArchive(const QString& root, int photos)
{
    for (int set = 0; set < 3; ++set)
        QDir().mkpath(QStringLiteral("%1/set%2").arg(root).arg(set));
    for (int i = 0; i < photos; ++i)
        writeFile(QStringLiteral("%1/set%2").arg(root).arg(i % 3), QStringLiteral("photo%1.jpg").arg(i),
                  encodeImage(patternImage(320, 240, i + 1), "jpeg", 85));
    writeFile(root, QStringLiteral("broken.jpg"), QByteArray("not an image at all"));
}

bool runTrial(const QString& archive, int photos, int killAfterMs, QString& outcome)
{
    const CliEnvironment environment;
    const auto first = environment.start({QStringLiteral("index"), archive});
    if (first->waitForFinished(killAfterMs)) {
        outcome = QStringLiteral("run ended before the kill");
    } else {
        first->kill();
        first->waitForFinished();
    }
    const LibraryState afterKill = readLibraryState();
    if (!afterKill.indexLoads) {
        outcome = QStringLiteral("index file does not load after the kill: ") + afterKill.indexError;
        return false;
    }
    const CliResult second = environment.run({QStringLiteral("index"), archive});
    if (second.exitCode != 0) {
        outcome = QStringLiteral("second run failed (%1): %2").arg(second.exitCode).arg(second.err.trimmed());
        return false;
    }
    const LibraryState state = readLibraryState();
    if (!state.agrees() || state.indexed != photos || state.failed != 1) {
        outcome = QStringLiteral("indexed %1, failed %2, unfinished %3, vectors %4 for %5 keyed photos, index %6")
                      .arg(state.indexed)
                      .arg(state.failed)
                      .arg(state.unfinished)
                      .arg(state.vectorIds.size())
                      .arg(state.indexedWithKey.size())
                      .arg(state.indexLoads ? QStringLiteral("loads") : state.indexError);
        return false;
    }
    if (outcome.isEmpty())
        outcome = QStringLiteral("recovered");
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const TrialProgram program(argc, argv, {{"trials", "number of kills", "N", "10"},
                                            {"photos", "photos in the archive", "N", "40"},
                                            {"seed", "seed of the kill moments", "N", "20261215"}});
    const int trials = program.value("trials").toInt();
    const int photos = program.value("photos").toInt();

    QTemporaryDir archiveHome;
    const QString archive = archiveHome.filePath(QStringLiteral("archive"));
    writeArchive(archive, photos);

    // One undisturbed run tells how long indexing takes; kills fall anywhere inside it.
    QElapsedTimer timer;
    timer.start();
    const CliResult calibration = CliEnvironment().run({QStringLiteral("index"), archive});
    const int runMs = static_cast<int>(timer.elapsed());
    if (calibration.exitCode != 0) {
        std::fprintf(stderr, "undisturbed run failed: %s\n", qPrintable(calibration.err));
        return 2;
    }
    std::printf("undisturbed_run_ms: %d\n", runMs);

    return runKillTrials(trials, program.value("seed").toUInt(), runMs, [&](int killAfterMs, QString& outcome) {
        return runTrial(archive, photos, killAfterMs, outcome);
    });
}
