#include "cli_arguments.h"

namespace kavren::cli {

const char* const usageText = R"(Usage: kavren-cli COMMAND [ARGS]

Finds the original file of a printed photo in a studio archive, without a window. Uses the same
data folder, settings and model as the application.

Commands:
  index FOLDER...        add the folders to the library (unless they are there) and index every
                         enabled folder; prints "indexed N failed M total T seconds S"
  search IMAGE... [--crop L,T,R,B | --auto-crop] [--rotate 0|90|180|270] [--top N] [--json]
                 [--no-verify]
                         find the original of a photographed print; the crop is in fractions of
                         the image (0..1), by default the detected print corners; prints
                         "MATCH <confidence> <path>" or "NO MATCH"; --top N (1 to 50) first lists
                         the N nearest photos as "<rank> <confidence> <path>"; --json prints one
                         object per image instead; with several images each block of text starts
                         with "IMAGE <path>"; --no-verify searches as before the print's corners
                         and verification: the detected rectangle, the embedding's best hit only
  status [--json]        the health report and photo counts
  reconcile              check the stored photos against the files on disk
  purge                  remove the records of deleted files
  retry                  queue the failed photos again and process them
  model check FILE       load a candidate image model, check its input and output shapes, run it
                         on generated pictures and print its SHA-256 and a verdict
  model install FILE     check the model and copy it into the per-user models folder
  model download [--url URL]
                         download the image model named by the model manifest (or from URL, a
                         mirror), continuing an earlier partial download; check its size,
                         SHA-256 and the model itself, then put it into the per-user models folder
  --help                 show this text

Exit status: 0 success, 1 usage error, 2 failure.
)";

namespace {

std::optional<CropRect> parseCrop(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return std::nullopt;
    double values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts[i].trimmed().toDouble(&ok);
        if (!ok || values[i] < 0.0 || values[i] > 1.0)
            return std::nullopt;
    }
    if (values[0] >= values[2] || values[1] >= values[3])
        return std::nullopt;
    return CropRect{values[0], values[1], values[2], values[3]};
}

CliArguments usageError(QString message)
{
    CliArguments parsed;
    parsed.usageError = std::move(message);
    return parsed;
}

constexpr int kMostCandidates = 50;

CliArguments parseSearch(QStringList rest)
{
    CliArguments parsed;
    parsed.command = Command::search;
    bool autoCrop = false;
    while (!rest.isEmpty()) {
        const QString argument = rest.takeFirst();
        if (argument == QLatin1String("--auto-crop")) {
            autoCrop = true;
        } else if (argument == QLatin1String("--json")) {
            parsed.json = true;
        } else if (argument == QLatin1String("--no-verify")) {
            parsed.verify = false;
        } else if (argument == QLatin1String("--top")) {
            bool ok = false;
            parsed.top = rest.isEmpty() ? 0 : rest.takeFirst().toInt(&ok);
            if (!ok || parsed.top < 1 || parsed.top > kMostCandidates)
                return usageError(QStringLiteral("--top takes a number from 1 to %1").arg(kMostCandidates));
        } else if (argument == QLatin1String("--crop")) {
            if (rest.isEmpty() || !(parsed.crop = parseCrop(rest.takeFirst())))
                return usageError(QStringLiteral("--crop needs L,T,R,B fractions with L < R and T < B"));
        } else if (argument == QLatin1String("--rotate")) {
            const QString degrees = rest.isEmpty() ? QString() : rest.takeFirst();
            bool ok = false;
            parsed.rotation = degrees.toInt(&ok);
            if (!ok || parsed.rotation < 0 || parsed.rotation > 270 || parsed.rotation % 90 != 0)
                return usageError(QStringLiteral("--rotate takes 0, 90, 180 or 270"));
        } else if (argument.startsWith(QLatin1String("--"))) {
            return usageError(QStringLiteral("search: unexpected argument ") + argument);
        } else {
            parsed.imagePaths << argument;
        }
    }
    if (parsed.imagePaths.isEmpty())
        return usageError(QStringLiteral("search needs an image file"));
    if (autoCrop && parsed.crop)
        return usageError(QStringLiteral("--crop and --auto-crop exclude each other"));
    return parsed;
}

} // namespace

CliArguments parseArguments(const QStringList& arguments)
{
    if (arguments.isEmpty())
        return usageError(QStringLiteral("no command given"));
    const QString name = arguments.first();
    const QStringList rest = arguments.mid(1);
    CliArguments parsed;
    if (name == QLatin1String("--help") || name == QLatin1String("-h") || name == QLatin1String("help"))
        return parsed;
    if (name == QLatin1String("index")) {
        if (rest.isEmpty())
            return usageError(QStringLiteral("index needs at least one folder"));
        parsed.command = Command::index;
        parsed.folders = rest;
        return parsed;
    }
    if (name == QLatin1String("search"))
        return parseSearch(rest);
    if (name == QLatin1String("status")) {
        parsed.command = Command::status;
        if (rest == QStringList{QStringLiteral("--json")})
            parsed.json = true;
        else if (!rest.isEmpty())
            return usageError(QStringLiteral("status takes only --json"));
        return parsed;
    }
    if (name == QLatin1String("model")) {
        const std::pair<const char*, Command> actions[] = {{"check", Command::modelCheck},
                                                           {"install", Command::modelInstall}};
        for (const auto& [text, command] : actions) {
            if (rest.size() == 2 && rest.first() == QLatin1String(text)) {
                parsed.command = command;
                parsed.modelFile = rest.at(1);
                return parsed;
            }
        }
        if (!rest.isEmpty() && rest.first() == QLatin1String("download")) {
            parsed.command = Command::modelDownload;
            if (rest.size() == 3 && rest.at(1) == QLatin1String("--url"))
                parsed.downloadUrl = rest.at(2);
            else if (rest.size() != 1)
                return usageError(QStringLiteral("model download takes only --url URL"));
            return parsed;
        }
        return usageError(QStringLiteral("model takes check FILE, install FILE or download [--url URL]"));
    }
    const std::pair<const char*, Command> plain[] = {
        {"reconcile", Command::reconcile}, {"purge", Command::purge}, {"retry", Command::retry}};
    for (const auto& [text, command] : plain) {
        if (name == QLatin1String(text)) {
            if (!rest.isEmpty())
                return usageError(name + QStringLiteral(" takes no arguments"));
            parsed.command = command;
            return parsed;
        }
    }
    return usageError(QStringLiteral("unknown command ") + name);
}

} // namespace kavren::cli
