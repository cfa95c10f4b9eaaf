// How often a search finds the exact original of a print, per kind of query: prints photographed on
// a table (and those of them whose original is one frame of a burst), flatbed scans, re-encoded
// copies and strangers that are not in the archive. It writes the benchmark with match_bench_data
// (synthetic photographs, or those of a folder), indexes the archive with kavren-cli and the test
// model (or the one --model names), searches every query in one kavren-cli process and prints one
// table.
//   match_accuracy_bench [--small] [--12mp] [--photos DIR] [--data DIR] [--seed N] [--model FILE]
//                        [SEARCH OPTION...]
// --data keeps the generated folder (and reuses it when it already holds a manifest); every other
// argument goes to `kavren-cli search` (for example --no-verify).
#include "accuracy_tally.h"
#include "bench_manifest.h"
#include "cli_session.h"
#include "goal_report.h"
#include "query_judge.h"
#include "search_outcome.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <exception>
#include <stdexcept>

using namespace kavren;
using namespace kavren::bench;

namespace {

struct BenchArguments {
    bool small = false;
    bool twelveMegapixels = false;
    QString photos;
    QString data;
    QString seed = QStringLiteral("1");
    QString model = QStringLiteral(KAVREN_TEST_MODEL);
    QStringList searchOptions;
};

BenchArguments parse(const QStringList& arguments)
{
    BenchArguments parsed;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        const auto value = [&]() {
            if (i + 1 >= arguments.size())
                throw std::runtime_error(a.toStdString() + " needs a value");
            return arguments[++i];
        };
        if (a == "--small")
            parsed.small = true;
        else if (a == "--12mp")
            parsed.twelveMegapixels = true;
        else if (a == "--photos")
            parsed.photos = QFileInfo(value()).absoluteFilePath();
        else if (a == "--data")
            parsed.data = QFileInfo(value()).absoluteFilePath();
        else if (a == "--seed")
            parsed.seed = value();
        else if (a == "--model")
            parsed.model = QFileInfo(value()).absoluteFilePath();
        else
            parsed.searchOptions << a;
    }
    return parsed;
}

void generate(const BenchArguments& arguments, const QString& folder)
{
    QStringList options{folder, QStringLiteral("--seed"), arguments.seed};
    if (arguments.small)
        options << QStringList{"--bursts", "4", "--singles", "6", "--queries", "20",
                               "--long-side", "1200", "--frame-side", "800", "--scan-side", "900"};
    if (arguments.twelveMegapixels)
        options << QStringLiteral("--12mp");
    if (!arguments.photos.isEmpty())
        options << QStringLiteral("--photos") << arguments.photos;
    QProcess generator;
    generator.setProcessChannelMode(QProcess::ForwardedChannels);
    generator.start(QStringLiteral(KAVREN_MATCH_BENCH_DATA), options);
    if (!generator.waitForFinished(-1) || generator.exitStatus() != QProcess::NormalExit || generator.exitCode() != 0)
        throw std::runtime_error("match_bench_data failed");
}

double secondsSince(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.elapsed()) / 1000.0;
}

// How long each step took, in seconds.
struct StepSeconds {
    double generate = 0.0;
    double index = 0.0;
    double search = 0.0;
};

// Indexes the archive and searches every query in one run of the tool: each outcome by its image.
QHash<QString, SearchOutcome> searchAll(const BenchArguments& arguments, const QString& folder,
                                        const benchdata::BenchManifest& manifest, StepSeconds& seconds)
{
    CliSession cli(QStringLiteral(KAVREN_CLI), arguments.model);
    int status = 0;
    QElapsedTimer timer;
    timer.start();
    cli.run({QStringLiteral("index"), QDir(folder).filePath(QStringLiteral("archive"))}, status);
    if (status != 0)
        throw std::runtime_error("kavren-cli index failed");
    seconds.index = secondsSince(timer);

    QStringList search{QStringLiteral("search"), QStringLiteral("--json"), QStringLiteral("--top"), QStringLiteral("5")};
    search << arguments.searchOptions;
    for (const benchdata::BenchQuery& query : manifest.queries)
        search << QDir(folder).filePath(query.path);
    timer.restart();
    const QByteArray output = cli.run(search, status);
    seconds.search = secondsSince(timer);
    QHash<QString, SearchOutcome> outcomes;
    for (const QByteArray& line : output.split('\n')) {
        const QJsonDocument document = QJsonDocument::fromJson(line);
        if (document.isObject()) {
            const SearchOutcome outcome = SearchOutcome::fromJson(document.object());
            outcomes.insert(outcome.image, outcome);
        }
    }
    return outcomes;
}

// The table's rows: each kind of query, table prints of a burst's frame, all known, strangers.
std::vector<AccuracyTally> tallied(const benchdata::BenchManifest& manifest, const QString& folder,
                                   const QHash<QString, SearchOutcome>& outcomes, bool& cornersFromCrop)
{
    const QueryJudge judge(manifest, folder);
    std::vector<AccuracyTally> rows{{"table", false}, {"table burst", false}, {"scan", false},
                                    {"reencoded", false}, {"all known", false}, {"stranger", true}};
    for (const benchdata::BenchQuery& query : manifest.queries) {
        SearchOutcome outcome = outcomes.value(QDir(folder).filePath(query.path));
        if (outcome.image.isEmpty())
            outcome.error = QStringLiteral("no answer");
        cornersFromCrop = cornersFromCrop || outcome.cornersFromCrop;
        const JudgedQuery judged = judge.judge(query, outcome);
        if (query.kind == benchdata::strangerKind) {
            rows[5].add(judged);
            continue;
        }
        rows[4].add(judged);
        if (query.kind == benchdata::tableKind) {
            rows[0].add(judged);
            if (query.burstFrame)
                rows[1].add(judged);
        } else {
            rows[query.kind == benchdata::scanKind ? 2 : 3].add(judged);
        }
    }
    return rows;
}

int run(const BenchArguments& arguments)
{
    QTemporaryDir scratch;
    const QString folder = arguments.data.isEmpty() ? scratch.filePath(QStringLiteral("bench")) : arguments.data;
    StepSeconds seconds;
    QElapsedTimer timer;
    timer.start();
    if (!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("manifest.json"))))
        generate(arguments, folder);
    const benchdata::BenchManifest manifest = benchdata::BenchManifest::read(folder);
    seconds.generate = secondsSince(timer);
    const QHash<QString, SearchOutcome> outcomes = searchAll(arguments, folder, manifest, seconds);
    bool cornersFromCrop = false;
    const std::vector<AccuracyTally> rows = tallied(manifest, folder, outcomes, cornersFromCrop);

    std::printf("originals: %zu  queries: %zu  model: %s  search options: %s\n", manifest.originals.size(),
                manifest.queries.size(), qPrintable(QFileInfo(arguments.model).fileName()),
                qPrintable(arguments.searchOptions.join(' ')));
    std::printf("generate_s: %.1f  index_s: %.1f  search_s: %.1f\n", seconds.generate, seconds.index, seconds.search);
    std::printf("corners from: %s\n", cornersFromCrop ? "the crop rectangle (no corners printed)" : "the printed corners");
    std::printf("%s\n", qPrintable(AccuracyTally::header()));
    for (const AccuracyTally& row : rows)
        if (!row.empty())
            std::printf("%s\n", qPrintable(row.row()));
    printGoals(rows);
    std::printf("exact1/scene1: the exact original / a frame of its scene shown first; exact5: the exact original in the\n"
                "top 5; MATCH+/MATCH-: reported as a match and right / wrong (for strangers: any match); corner%%: mean of\n"
                "the worst corner's distance over the diagonal of the photo or of its paper, whichever is nearer;\n"
                "corner2%%: within 2 %% of it; ms: searchMs.\n");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    try {
        return run(parse(app.arguments()));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "match_accuracy_bench: %s\n", error.what());
        return 2;
    }
}
