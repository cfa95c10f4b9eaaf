#include "cli_commands.h"

#include "application/search/search_controller.h"
#include "core/di/service_locator.h"
#include "core/errors/error.h"

#include <QFileInfo>

namespace kavren::cli {

QCoro::Task<int> runSearch(ServiceLocator& registry, CliArguments arguments)
{
    if (!QFileInfo(arguments.imagePath).isFile()) {
        printError(QStringLiteral("no such image file: ") + arguments.imagePath);
        co_return failure;
    }
    try {
        auto& search = registry.get<PhotoSearchController>();
        search.setMode(SearchMode::file);
        co_await search.selectImageFile(QFileInfo(arguments.imagePath).absoluteFilePath());
        if (arguments.crop)
            search.updateCropRect(*arguments.crop);
        for (int turned = 0; turned < arguments.rotation; turned += 90)
            search.rotate();
        co_await search.executeSearch();
        if (const auto& message = search.errorMessage()) {
            printError(*message);
            co_return failure;
        }
        if (search.results().empty()) {
            std::printf("NO MATCH\n");
        } else {
            const SearchResult& best = search.results().front();
            std::printf("MATCH %.4f %s\n", best.confidence, qPrintable(best.filePath));
        }
        co_return success;
    } catch (...) {
        printError(QStringLiteral("search failed: ") + errorText(std::current_exception()));
    }
    co_return failure;
}

} // namespace kavren::cli
