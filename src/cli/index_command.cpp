#include "cli_commands.h"
#include "progress_display.h"

#include "core/di/service_locator.h"
#include "core/errors/error.h"
#include "domain/entities/model_source.h"
#include "domain/repositories/i_library_repository.h"
#include "domain/repositories/i_photo_repository.h"
#include "domain/services/i_embedding_service.h"
#include "infrastructure/indexer/library_indexer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

namespace kavren::cli {

QCoro::Task<int> runIndex(ServiceLocator& registry, QStringList folders)
{
    auto& libraries = registry.get<ILibraryRepository>();
    auto& indexer = registry.get<LibraryIndexer>();
    if (!registry.get<IEmbeddingService>().isModelLoaded()) {
        // Without a model no photo could get its vector: the library is left as it is.
        printError(QStringLiteral("no image model is loaded, so nothing can be indexed; looked for it in: ") +
                   registry.get<ModelSource>().searchedPaths().join(QStringLiteral(", ")));
        co_return failure;
    }
    QElapsedTimer timer;
    timer.start();
    try {
        for (const QString& folder : folders) {
            const QFileInfo info(folder);
            if (!info.isDir()) {
                printError(QStringLiteral("not a folder: ") + folder);
                co_return failure;
            }
            const QString path = QDir::toNativeSeparators(QDir::cleanPath(info.absoluteFilePath()));
            const auto known = co_await libraries.getLibraryRootByPath(path);
            if (!known)
                co_await libraries.addLibraryRoot(path);
        }
        {
            ProgressDisplay display(stderr); // ends its line before the summary is printed
            const QObject listening; // the connection ends with this scope, however it is left
            QObject::connect(&indexer, &LibraryIndexer::progress, &listening,
                             [&display](const IndexingProgress& progress) { display.show(progress); });
            // A run woken at start-up is joined; either way the command waits for the whole run.
            co_await indexer.startScanAndIndex();
            co_await settleIndexer(registry, false);
        }
        const PhotoStats stats = co_await registry.get<IPhotoRepository>().getPhotoStats();
        std::printf("indexed %d failed %d total %d seconds %.1f\n", stats.indexed, stats.failed, stats.total,
                    static_cast<double>(timer.elapsed()) / 1000.0);
        co_return success;
    } catch (...) {
        printError(QStringLiteral("indexing failed: ") + errorText(std::current_exception()));
    }
    co_return failure;
}

} // namespace kavren::cli
