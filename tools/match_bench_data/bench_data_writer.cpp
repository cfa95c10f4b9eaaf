/*
 * Builds a benchmark folder from one seed: first the archive of original photos, then the queries
 * derived from them, then strangers that have no original, and the manifest last. Photos come
 * through a scene source, which either paints them or reads them from a given folder, so the rest
 * of the code is the same for both. Query making depends on the archive step, because it picks
 * from the manifest's originals and reads their files back from disk. All steps draw from one
 * shared random generator, so changing their order changes the benchmark a seed gives.
 */
#include "bench_data_writer.h"

#include "burst_maker.h"
#include "flatbed_scan_maker.h"
#include "mat_image.h"
#include "synthetic_photo_painter.h"
#include "table_shot_maker.h"

#include <QDir>
#include <QDirIterator>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <stdexcept>

namespace kavren::benchdata {

namespace {

// The form decides how a query's picture is made. It is kept apart from the kind because strangers
// are one kind that comes in all three forms.
const QString tableForm = QStringLiteral("table");
const QString scanForm = QStringLiteral("scan");
const QString copyForm = QStringLiteral("copy");
constexpr int originalQuality = 92;

// Landscape and portrait in the two common camera shapes, taken in turn.
cv::Size sceneSize(int index, int longSide, bool fourThirds)
{
    // Indices 0 and 1 are 3:2, 2 and 3 are 4:3, and even ones are landscape. With a long side of
    // 2400, index 0 gives 2400 x 1600 and index 3 gives 1800 x 2400.
    const int shortSide = fourThirds || index % 4 >= 2 ? longSide * 3 / 4 : longSide * 2 / 3;
    return index % 2 == 0 ? cv::Size(longSide, shortSide) : cv::Size(shortSide, longSide);
}

QStringList photoFiles(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, {"*.jpg", "*.jpeg", "*.png", "*.webp", "*.tif", "*.tiff", "*.bmp"},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    // A directory is listed in no fixed order. The split into archive and strangers goes by
    // position, so without sorting the same folder and seed could give another benchmark.
    files.sort();
    return files;
}

std::array<QPointF, 4> normalised(const std::array<cv::Point2f, 4>& corners, cv::Size size)
{
    std::array<QPointF, 4> result;
    for (std::size_t i = 0; i < 4; ++i)
        result[i] = QPointF(corners[i].x / size.width, corners[i].y / size.height);
    return result;
}

// A copy of the file as someone saves it again: smaller and at a lower JPEG quality.
PrintShot reencoded(const cv::Mat& photo, RandomDraws& random)
{
    PrintShot shot;
    const double scale = random.uniform(0.4, 1.0);
    cv::resize(photo, shot.image, cv::Size(), scale, scale, cv::INTER_AREA);
    // Taken from the resized image and not computed from the scale, since resizing rounds to whole
    // pixels. The photo fills the copy, so photo and paper corners are both those of the image.
    const auto width = static_cast<float>(shot.image.cols);
    const auto height = static_cast<float>(shot.image.rows);
    shot.corners = {cv::Point2f(0, 0), cv::Point2f(width, 0), cv::Point2f(width, height), cv::Point2f(0, height)};
    shot.paperCorners = shot.corners;
    shot.jpegQuality = random.integer(40, 75);
    return shot;
}

} // namespace

// The generator is seeded from the member, which works because options_ is declared before random_
// and so is initialised first. Keep that order in the class.
BenchDataWriter::BenchDataWriter(BenchDataOptions options) : options_(std::move(options)), random_(options_.seed)
{
    manifest_.seed = options_.seed;
}

BenchManifest BenchDataWriter::write()
{
    const QDir output(options_.output);
    if (!output.mkpath(QStringLiteral("archive")) || !output.mkpath(QStringLiteral("queries")))
        throw std::runtime_error("cannot create the folders in " + options_.output.toStdString());

    if (options_.photos.isEmpty()) {
        const int longSide = options_.longSide;
        const bool fourThirds = options_.fourThirds;
        writeArchive([longSide, fourThirds](int index, RandomDraws& random) {
            return SyntheticPhotoPainter::paint(sceneSize(index, longSide, fourThirds), random);
        });
        // A stranger is never stored as an original, so it is painted only as large as the larger
        // of the two print views, 1800 by default.
        const int printSide = std::max(options_.frameLongSide, options_.scanLongSide);
        for (const QString& kind : {tableKind, scanKind, reencodedKind})
            writeQueries(kind);
        writeStrangers([printSide](int index, RandomDraws& random) {
            return SyntheticPhotoPainter::paint(sceneSize(index, printSide, false), random);
        });
    } else {
        // Every sixth photo is kept out of the archive as a stranger.
        QStringList archive;
        QStringList strangers;
        const QStringList files = photoFiles(options_.photos);
        // Twelve files give ten for the archive and two strangers, numbers 5 and 11. With fewer
        // than six there is no stranger, and the check below throws.
        for (int i = 0; i < files.size(); ++i)
            (i % 6 == 5 ? strangers : archive) << files[i];
        if (archive.isEmpty() || strangers.isEmpty())
            throw std::runtime_error("need at least six photographs in " + options_.photos.toStdString());
        // Bursts are served first and singles get what is left: ten archive photos with the
        // default 20 and 20 become ten bursts and no singles. This also keeps every scene index
        // inside the archive list.
        options_.bursts = std::min(options_.bursts, static_cast<int>(archive.size()));
        options_.singles = std::min(options_.singles, static_cast<int>(archive.size()) - options_.bursts);
        const int longSide = options_.longSide;
        writeArchive([&archive, longSide](int index, RandomDraws&) { return readPhoto(archive[index], longSide); });
        for (const QString& kind : {tableKind, scanKind, reencodedKind})
            writeQueries(kind);
        writeStrangers([&strangers, longSide](int index, RandomDraws&) {
            // Few strangers may have to serve many queries, so they are used in rotation, each
            // time with fresh draws for the shot.
            return readPhoto(strangers[index % strangers.size()], longSide);
        });
    }
    // Written last, so a run that throws earlier leaves no new manifest behind.
    manifest_.write(options_.output);
    return manifest_;
}

void BenchDataWriter::writeArchive(const SceneSource& scenes)
{
    const QDir output(options_.output);
    // Writes the file and its manifest entry together, with the size taken from the very image
    // that was written.
    const auto record = [&](const QString& path, const QString& scene, const cv::Mat& image) {
        writeJpeg(image, output.filePath(path), originalQuality);
        manifest_.originals.push_back({path, scene, image.cols, image.rows});
    };
    for (int b = 0; b < options_.bursts; ++b) {
        RandomDraws random(random_.fork());
        // The burst_ prefix is more than a name: writeQueries tells burst frames from singles by
        // it.
        const QString scene = QStringLiteral("burst_%1").arg(b, 3, 10, QLatin1Char('0'));
        output.mkpath(QStringLiteral("archive/") + scene);
        const std::vector<cv::Mat> frames = BurstMaker::frames(scenes(b, random), options_.burstLength, random);
        for (std::size_t k = 0; k < frames.size(); ++k)
            record(QStringLiteral("archive/%1/frame_%2.jpg").arg(scene).arg(k), scene, frames[k]);
    }
    for (int s = 0; s < options_.singles; ++s) {
        RandomDraws random(random_.fork());
        const QString scene = QStringLiteral("single_%1").arg(s, 3, 10, QLatin1Char('0'));
        // Scene numbers go on after the bursts, so with 20 bursts the first single is scene 20 and
        // no photo from a given folder is used for both.
        record(QStringLiteral("archive/%1.jpg").arg(scene), scene, scenes(options_.bursts + s, random));
    }
}

void BenchDataWriter::writeQueries(const QString& kind)
{
    // Each kind takes the originals in its own shuffled order, so a small run still mixes bursts and singles.
    std::vector<std::size_t> order(manifest_.originals.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // A Fisher-Yates shuffle: from the end down, each place is swapped with one drawn from those
    // up to and including itself.
    for (std::size_t i = order.size(); i > 1; --i)
        std::swap(order[i - 1], order[static_cast<std::size_t>(random_.integer(0, static_cast<int>(i) - 1))]);

    const QString form = kind == tableKind ? tableForm : kind == scanKind ? scanForm : copyForm;
    for (int i = 0; i < options_.queriesPerKind && !order.empty(); ++i) {
        // Starts over when there are more queries than originals. An empty archive never gets
        // here, which also keeps the remainder from dividing by zero.
        const BenchOriginal original = manifest_.originals[order[static_cast<std::size_t>(i) % order.size()]];
        BenchQuery query;
        query.path = queryPath(kind, i);
        query.kind = kind;
        query.form = form;
        query.original = original.path;
        query.scene = original.scene;
        query.burstFrame = original.scene.startsWith(QStringLiteral("burst_"));
        RandomDraws random(random_.fork());
        // Starts from the JPEG in the archive and not from the picture in memory, so the query
        // carries the compression loss of the file it should find.
        addQuery(query, readPhoto(QDir(options_.output).filePath(original.path), options_.longSide), random);
    }
}

void BenchDataWriter::writeStrangers(const SceneSource& strangers)
{
    const QString forms[] = {tableForm, scanForm, copyForm};
    for (int i = 0; i < options_.queriesPerKind; ++i) {
        BenchQuery query;
        query.path = queryPath(strangerKind, i);
        query.kind = strangerKind;
        // The forms take turns, so three strangers are one of each. Original and scene stay unset,
        // which marks the query as having no match.
        query.form = forms[i % 3];
        RandomDraws random(random_.fork());
        addQuery(query, strangers(i, random), random);
    }
}

void BenchDataWriter::addQuery(BenchQuery query, const cv::Mat& photo, RandomDraws& random)
{
    const int frameShort = options_.frameLongSide * 3 / 4;
    // Chosen by form and not by kind, so strangers pass through the same makers as real queries
    // and cannot be told apart by their look.
    const PrintShot shot = query.form == tableForm ? TableShotMaker::shoot(photo, cv::Size(options_.frameLongSide, frameShort), random)
                           : query.form == scanForm ? FlatbedScanMaker::scan(photo, options_.scanLongSide, random)
                                                    : reencoded(photo, random);
    writeJpeg(shot.image, QDir(options_.output).filePath(query.path), shot.jpegQuality);
    query.width = shot.image.cols;
    query.height = shot.image.rows;
    query.corners = normalised(shot.corners, shot.image.size());
    query.paperCorners = normalised(shot.paperCorners, shot.image.size());
    manifest_.queries.push_back(query);
}

QString BenchDataWriter::queryPath(const QString& kind, int index) const
{
    // The index is padded to four digits, so 7 becomes 0007 and the names sort in order.
    return QStringLiteral("queries/%1_%2.jpg").arg(kind).arg(index, 4, 10, QLatin1Char('0'));
}

} // namespace kavren::benchdata
