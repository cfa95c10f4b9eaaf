// Writes a match-accuracy benchmark: an archive of originals with bursts of near-identical frames,
// queries of every kind (prints photographed on a table, flatbed scans, re-encoded copies and
// strangers) and a manifest of what each query should find. From photographs in a folder, or from
// synthetic ones made from the seed.
//   match_bench_data OUTPUT [--photos DIR] [--seed N] [--bursts N] [--singles N] [--queries N]
//                    [--long-side PX] [--12mp] [--frame-side PX] [--scan-side PX]
#include "bench_data_writer.h"

#include <QCommandLineParser>
#include <QGuiApplication>

#include <cstdio>
#include <exception>

using namespace kavren::benchdata;

// Reads the options, checks their ranges and hands them to the writer. The exit code is 0 on
// success, 1 for unusable arguments and 2 when writing throws a std::exception, whose text goes to
// stderr.
int main(int argc, char** argv)
{
    // Must be set before QGuiApplication is constructed, since that is when Qt loads its platform
    // plugin. The offscreen plugin lets the tool run without a display, and the call replaces a
    // value already set in the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes archive/, queries/ and manifest.json into OUTPUT."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("output"), QStringLiteral("The folder to write."));
    // A default-constructed set of options supplies the fallbacks, so the command line does not
    // repeat their values.
    const BenchDataOptions defaults;
    // Registers an option and returns it, because the same object is later used to look its value
    // up. The fallback is auto so that the seed and the int counts can share the lambda; being the
    // option's default value, it is what parser.value() gives when the user leaves the option out.
    const auto option = [&parser](const char* name, const char* what, auto fallback) {
        const QCommandLineOption o(QString::fromLatin1(name), QString::fromLatin1(what), QStringLiteral("value"),
                                   QString::number(fallback));
        parser.addOption(o);
        return o;
    };
    const QCommandLineOption photos(QStringLiteral("photos"), QStringLiteral("Make it from the photographs in this folder."),
                                    QStringLiteral("folder"));
    parser.addOption(photos);
    const auto seed = option("seed", "Seed of every random choice.", defaults.seed);
    const auto bursts = option("bursts", "Bursts of near-identical frames.", defaults.bursts);
    const auto burstLength = option("burst-length", "Frames per burst.", defaults.burstLength);
    const auto singles = option("singles", "Single photos.", defaults.singles);
    const auto queries = option("queries", "Queries of each kind.", defaults.queriesPerKind);
    const auto longSide = option("long-side", "Long side of the originals in pixels.", defaults.longSide);
    const auto frameSide = option("frame-side", "Long side of a webcam still in pixels.", defaults.frameLongSide);
    const auto scanSide = option("scan-side", "Long side of a scanned print in pixels.", defaults.scanLongSide);
    const QCommandLineOption twelve(QStringLiteral("12mp"), QStringLiteral("12-megapixel originals (4000 x 3000)."));
    parser.addOption(twelve);
    // Has to follow the last addOption: an option that is not yet registered counts as unknown,
    // and process() then prints an error and ends the program. It also handles --help itself.
    parser.process(app);
    // showHelp() ends the process, so front() below is reached with exactly one argument.
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(1);

    BenchDataOptions options;
    options.output = parser.positionalArguments().front();
    options.photos = parser.value(photos);
    // Text that does not parse as a number becomes 0, so a bad side or burst length fails the
    // range check below.
    options.seed = parser.value(seed).toULongLong();
    options.bursts = parser.value(bursts).toInt();
    options.burstLength = parser.value(burstLength).toInt();
    options.singles = parser.value(singles).toInt();
    options.queriesPerKind = parser.value(queries).toInt();
    // --12mp takes precedence over --long-side and also sets the 4:3 shape.
    options.longSide = parser.isSet(twelve) ? 4000 : parser.value(longSide).toInt();
    options.fourThirds = parser.isSet(twelve);
    options.frameLongSide = parser.value(frameSide).toInt();
    options.scanLongSide = parser.value(scanSide).toInt();
    // Zero is accepted for bursts, singles and queries, but a burst needs at least one frame.
    if (options.bursts < 0 || options.singles < 0 || options.burstLength < 1 || options.queriesPerKind < 0 ||
        options.longSide < 64 || options.frameLongSide < 64 || options.scanLongSide < 64) {
        std::fprintf(stderr, "counts must not be negative and sides at least 64 pixels\n");
        return 1;
    }
    try {
        const BenchManifest manifest = BenchDataWriter(options).write();
        std::printf("originals %zu queries %zu\n", manifest.originals.size(), manifest.queries.size());
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 2;
    }
}
