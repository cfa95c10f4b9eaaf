// Kills the command-line tool with SIGKILL at random moments while it embeds an indexed archive again
// after its model file was swapped for another, then starts it again: the second start must finish
// the re-embedding, and the vector index must then hold for every photo exactly the new model's
// vector, never one of the old model.
// Usage: reembed_trials [--trials N] [--photos N] [--seed N]

#include "core/utils/app_paths.h"
#include "infrastructure/ai/onnx_embedding_service.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/database/sql_runner.h"
#include "infrastructure/vector/local_vector_index_service.h"
#include "support/cli_environment.h"
#include "support/kill_trials.h"
#include "support/library_state.h"
#include "support/test_images.h"
#include "support/trial_program.h"
#include "support/wait_for.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

using namespace kavren;
using namespace kavren::test;

namespace {

const QString kFirstModel = QStringLiteral(KAVREN_TEST_FIXTURES "/models/clip_vit_b32.onnx");
const QString kSecondModel = QStringLiteral(KAVREN_TEST_FIXTURES "/models/clip_vit_b32_reseeded.onnx");

// A library indexed with the first model whose model file is then replaced by the second.
bool prepare(const CliEnvironment& environment, const QString& archive, QString& outcome)
{
    const CliResult first = environment.run({QStringLiteral("index"), archive});
    if (first.exitCode != 0) {
        outcome = QStringLiteral("first run failed: ") + first.err.trimmed();
        return false;
    }
    const QString placed = QDir(environment.workingFolder()).filePath(QStringLiteral("assets/models/clip_vit_b32.onnx"));
    if (!QFile::remove(placed) || !QFile::copy(kSecondModel, placed)) {
        outcome = QStringLiteral("cannot swap the model file");
        return false;
    }
    return true;
}

// The photos whose vector in the index is not the one the second model gives their file.
QStringList photosWithAnotherVector(OnnxEmbeddingService& secondModel)
{
    std::vector<std::pair<qint64, QString>> photos;
    {
        AppDatabase database;
        test::waitFor(database.init());
        for (const QVariantMap& row : database.sql().select("SELECT id, file_path FROM photos"))
            photos.emplace_back(row.value(QStringLiteral("id")).toLongLong(), row.value(QStringLiteral("file_path")).toString());
    }
    LocalVectorIndexService index;
    test::waitFor(index.initialize(AppPaths::vectorIndexPath()));
    QStringList wrong;
    for (const auto& [id, path] : photos) {
        const std::vector<double> query = test::waitFor(secondModel.generateEmbeddingFromFile(path));
        const std::vector<VectorSearchResult> hits = test::waitFor(index.search(query, 1));
        if (hits.empty() || hits.front().photoId != id || hits.front().similarity < 0.999)
            wrong << path;
    }
    return wrong;
}

bool runTrial(const QString& archive, int photos, int killAfterMs, OnnxEmbeddingService& secondModel,
              QString& outcome)
{
    const CliEnvironment environment;
    if (!prepare(environment, archive, outcome))
        return false;
    const auto killed = environment.start({QStringLiteral("index"), archive});
    if (killed->waitForFinished(killAfterMs)) {
        outcome = QStringLiteral("run ended before the kill");
    } else {
        killed->kill();
        killed->waitForFinished();
    }
    const CliResult second = environment.run({QStringLiteral("index"), archive});
    if (second.exitCode != 0) {
        outcome = QStringLiteral("second run failed (%1): %2").arg(second.exitCode).arg(second.err.trimmed());
        return false;
    }
    const LibraryState state = readLibraryState();
    if (!state.agrees() || state.indexed != photos || int(state.indexedWithKey.size()) != photos) {
        outcome = QStringLiteral("indexed %1, keyed %2, unfinished %3, vectors %4")
                      .arg(state.indexed)
                      .arg(state.indexedWithKey.size())
                      .arg(state.unfinished)
                      .arg(state.vectorIds.size());
        return false;
    }
    const QStringList wrong = photosWithAnotherVector(secondModel);
    if (!wrong.isEmpty()) {
        outcome = QStringLiteral("%1 photos keep a vector of the old model, e.g. %2").arg(wrong.size()).arg(wrong.front());
        return false;
    }
    if (outcome.isEmpty())
        outcome = QStringLiteral("re-embedding finished");
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const TrialProgram program(argc, argv, {{"trials", "number of kills", "N", "4"},
                                            {"photos", "photos in the archive", "N", "30"},
                                            {"seed", "seed of the kill moments", "N", "20261216"}});
    const int photos = program.value("photos").toInt();

    QTemporaryDir archiveHome;
    const QString archive = archiveHome.filePath(QStringLiteral("archive"));
    QDir().mkpath(archive);
    for (int i = 0; i < photos; ++i)
        writeFile(archive, QStringLiteral("photo%1.jpg").arg(i), encodeImage(patternImage(320, 240, i + 1), "jpeg", 85));
    OnnxEmbeddingService secondModel;
    test::waitFor(secondModel.initialize(kSecondModel, std::nullopt));

    // One undisturbed re-embedding tells how long it takes; kills fall anywhere inside it.
    int runMs = 0;
    {
        const CliEnvironment calibration;
        QString problem;
        if (!prepare(calibration, archive, problem)) {
            std::fprintf(stderr, "calibration failed: %s\n", qPrintable(problem));
            return 2;
        }
        QElapsedTimer timer;
        timer.start();
        const CliResult run = calibration.run({QStringLiteral("index"), archive});
        runMs = static_cast<int>(timer.elapsed());
        if (run.exitCode != 0 || !photosWithAnotherVector(secondModel).isEmpty()) {
            std::fprintf(stderr, "undisturbed re-embedding failed: %s\n", qPrintable(run.err));
            return 2;
        }
    }
    std::printf("undisturbed_reembedding_ms: %d\n", runMs);

    return runKillTrials(program.value("trials").toInt(), program.value("seed").toUInt(), runMs,
                         [&](int killAfterMs, QString& outcome) {
                             return runTrial(archive, photos, killAfterMs, secondModel, outcome);
                         });
}
