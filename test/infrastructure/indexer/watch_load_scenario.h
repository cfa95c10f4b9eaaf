#pragma once

// Folder watching under load, shared by the load test and the watch load benchmark: photos copied
// into a watched root in one burst; once the library has queued them, half of them renamed and a
// quarter deleted while the library indexer is still working through them. Runs on the real
// watcher, debouncer, incremental indexer, library indexer and stores, in the data folder the
// caller has set up.

#include "core/utils/app_paths.h"
#include "infrastructure/ai/onnx_embedding_service.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/database/sql_runner.h"
#include "infrastructure/image/image_codec.h"
#include "infrastructure/image/thumbnail_generator.h"
#include "infrastructure/indexer/incremental_indexer.h"
#include "infrastructure/indexer/library_indexer.h"
#include "infrastructure/repositories/sqlite_library_repository.h"
#include "infrastructure/repositories/sqlite_photo_repository.h"
#include "infrastructure/vector/local_vector_index_service.h"
#include "infrastructure/watcher/directory_watcher_service.h"

#include <QCoro/QCoroTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <set>

namespace kavren::test {

struct WatchLoadOutcome {
    // From the first copy until the table and the vector index were exactly right.
    double settleSeconds = 0;
    // What was still wrong at the end; empty when every row, status and vector is right.
    QStringList problems;
};

class WatchLoadScenario {
public:
    // Without a model the photos are indexed without vectors.
    WatchLoadScenario(int photos, std::optional<QString> modelPath) : photos_(photos), modelPath_(std::move(modelPath))
    {
    }

    // folder: where the staging folder and the watched root go.
    QCoro::Task<WatchLoadOutcome> run(QString folder, std::chrono::seconds timeout)
    {
        using namespace std::chrono_literals;
        co_await database_.init();
        if (modelPath_)
            co_await embedding_.initialize(*modelPath_, std::nullopt);
        co_await index_.initialize(AppPaths::vectorIndexPath());
        const QString staging = QDir(folder).filePath(QStringLiteral("staging"));
        rootPath_ = SqlitePhotoRepository::normalisePath(QDir(folder).filePath(QStringLiteral("library")));
        QDir().mkpath(staging);
        QDir().mkpath(rootPath_);
        for (int i = 0; i < photos_; ++i)
            writePhoto(QDir(staging).filePath(originalName(i)), i);
        std::vector<LibraryRoot> roots;
        roots.push_back(co_await libraries_.addLibraryRoot(rootPath_));
        co_await watcher_.startWatching(std::move(roots));
        incremental_.start();

        WatchLoadOutcome outcome;
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < photos_; ++i)
            QFile::copy(QDir(staging).filePath(originalName(i)), inRoot(originalName(i)));

        while (rows().size() < static_cast<std::size_t>(photos_) && clock.elapsed() < msecs(timeout))
            co_await QCoro::sleepFor(20ms);
        for (const Photo& photo : rows())
            originalIds_[photo.filePath] = *photo.id;
        for (int i = 0; i < photos_; ++i) {
            if (kindOf(i) == Kind::renamed)
                QFile::rename(inRoot(originalName(i)), inRoot(renamedName(i)));
            else if (kindOf(i) == Kind::deleted)
                QFile::remove(inRoot(originalName(i)));
        }

        while (!(outcome.problems = problems()).isEmpty() && clock.elapsed() < msecs(timeout))
            co_await QCoro::sleepFor(50ms);
        outcome.settleSeconds = static_cast<double>(clock.elapsed()) / 1000.0;
        // Nothing may change any more: no event applied twice, no late run undoing a result.
        co_await QCoro::sleepFor(1500ms);
        outcome.problems = problems();
        // Tasks still under way would outlive the services.
        while (libraryIndexer_.isRunning())
            co_await QCoro::sleepFor(50ms);
        co_return outcome;
    }

private:
    enum class Kind { renamed, deleted, kept };

    // Half renamed, a quarter deleted, spread evenly over the order in which they are processed.
    static Kind kindOf(int i) { return i % 4 < 2 ? Kind::renamed : i % 4 == 2 ? Kind::deleted : Kind::kept; }
    static QString originalName(int i) { return QStringLiteral("photo_%1.jpg").arg(i, 5, 10, QLatin1Char('0')); }
    static QString renamedName(int i) { return QStringLiteral("renamed_%1.jpg").arg(i, 5, 10, QLatin1Char('0')); }
    QString inRoot(const QString& name) const { return rootPath_ + QLatin1Char('/') + name; }
    static qint64 msecs(std::chrono::seconds s) { return std::chrono::milliseconds(s).count(); }

    // A small picture of its own for every index, so that every photo has its own hash and thumbnail.
    static void writePhoto(const QString& path, int i)
    {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(QColor::fromHsv((i * 37) % 360, 80 + i % 150, 90 + (i / 7) % 160));
        QPainter painter(&image);
        painter.fillRect((i * 13) % 48, (i * 7) % 32, 16, 16, QColor::fromHsv((i * 91) % 360, 255, 255));
        painter.end();
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(ImageCodec::encodeJpeg(image, 90));
    }

    std::vector<Photo> rows()
    {
        std::vector<Photo> found;
        for (const QVariantMap& row : database_.sql().select("SELECT * FROM photos"))
            found.push_back(Photo::fromMap(row));
        return found;
    }

    QStringList problems()
    {
        QStringList found;
        // Reading every row is left until the indexer is idle: it would only slow the run down.
        if (libraryIndexer_.isRunning())
            return {QStringLiteral("the library indexer is still running")};
        const std::vector<Photo> all = rows();
        if (all.size() != static_cast<std::size_t>(photos_))
            found << QStringLiteral("%1 rows, expected %2").arg(all.size()).arg(photos_);
        std::map<QString, Photo> byPath;
        std::set<qint64> indexed;
        for (const Photo& photo : all) {
            byPath[photo.filePath] = photo;
            if (photo.status == PhotoStatus::indexed)
                indexed.insert(*photo.id);
        }
        const std::vector<qint64> held = index_.indexedPhotoIds();
        const std::set<qint64> vectors(held.begin(), held.end());
        for (int i = 0; i < photos_; ++i) {
            const QString original = inRoot(originalName(i));
            const Kind kind = kindOf(i);
            const QString path = kind == Kind::renamed ? inRoot(renamedName(i)) : original;
            const auto photo = byPath.find(path);
            if (photo == byPath.end()) {
                found << QStringLiteral("no row for %1").arg(path);
                continue;
            }
            const PhotoStatus expected = kind == Kind::deleted ? PhotoStatus::deleted : PhotoStatus::indexed;
            if (photo->second.status != expected)
                found << QStringLiteral("%1 is %2").arg(path, toDbString(photo->second.status));
            if (photo->second.id != originalIds_[original])
                found << QStringLiteral("%1 is not the row first made for it").arg(path);
            const bool vectorExpected = expected == PhotoStatus::indexed && modelPath_;
            if (vectors.count(*photo->second.id) != (vectorExpected ? 1u : 0u))
                found << QStringLiteral("%1 %2").arg(path, vectorExpected ? "has no vector" : "has a vector");
        }
        if (modelPath_ && vectors != indexed)
            found << QStringLiteral("%1 vectors for %2 indexed photos").arg(vectors.size()).arg(indexed.size());
        return found;
    }

    const int photos_;
    const std::optional<QString> modelPath_;
    QString rootPath_;
    // The id each file got when its copy was queued, by its original path.
    std::map<QString, qint64> originalIds_;

    AppDatabase database_;
    SqliteLibraryRepository libraries_{database_};
    SqlitePhotoRepository photoStore_{database_};
    OnnxEmbeddingService embedding_;
    ThumbnailGenerator thumbnails_{AppPaths::thumbnailFolder(), embedding_.preprocessConfig()};
    LocalVectorIndexService index_;
    LibraryIndexer libraryIndexer_{50, embedding_, libraries_, photoStore_, thumbnails_, index_};
    DirectoryWatcherService watcher_;
    IncrementalIndexer incremental_{watcher_, photoStore_, libraryIndexer_, index_};
};

} // namespace kavren::test
