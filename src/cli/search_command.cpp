#include "cli_commands.h"

#include "application/search/search_controller.h"
#include "core/di/service_locator.h"
#include "core/errors/error.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kavren::cli {

namespace {

QJsonObject toJson(const QString& image, const PhotoSearchController& search)
{
    QJsonArray candidates;
    for (const SearchCandidate& candidate : search.candidates())
        candidates.append(QJsonObject{{"path", candidate.result.filePath},
                                      {"confidence", candidate.result.confidence},
                                      {"photoId", candidate.photoId}});
    QJsonValue match(QJsonValue::Null);
    bool verified = false;
    int matchingPoints = 0;
    if (!search.results().empty()) {
        const SearchResult& best = search.results().front();
        match = QJsonObject{{"path", best.filePath}, {"confidence", best.confidence}};
        verified = best.verified;
        matchingPoints = best.matchingPoints;
    }
    QJsonArray sameSession;
    for (const SearchResult& frame : search.sameSessionResults())
        sameSession.append(QJsonObject{{"path", frame.filePath},
                                       {"confidence", frame.confidence},
                                       {"matchingPoints", frame.matchingPoints}});
    QJsonArray corners;
    for (const QPointF& corner : search.searchedQuad().corners)
        corners.append(QJsonArray{corner.x(), corner.y()});
    const CropRect crop = search.crop().rect();
    return {
        {"image", image},
        {"match", match},
        {"verified", verified},
        {"matchingPoints", matchingPoints},
        {"sameSession", sameSession},
        {"undecided", search.isSessionUndecided()},
        {"candidates", candidates},
        {"crop", QJsonObject{{"left", crop.left}, {"top", crop.top}, {"right", crop.right}, {"bottom", crop.bottom}}},
        {"corners", corners},
        {"rotation", search.rotation()},
        {"searchMs", search.searchDurationMs().value_or(0.0)},
    };
}

void printJson(const QJsonObject& object)
{
    std::printf("%s\n", QJsonDocument(object).toJson(QJsonDocument::Compact).constData());
}

void printText(const PhotoSearchController& search)
{
    int rank = 0;
    for (const SearchCandidate& candidate : search.candidates())
        std::printf("%d %.4f %s\n", ++rank, candidate.result.confidence, qPrintable(candidate.result.filePath));
    if (search.results().empty()) {
        std::printf("NO MATCH\n");
    } else {
        const SearchResult& best = search.results().front();
        std::printf("MATCH %.4f %s\n", best.confidence, qPrintable(best.filePath));
    }
}

// Runs one image through the controller with the command line's crop and rotation; the failure's
// message when there is one.
QCoro::Task<std::optional<QString>> searchImage(PhotoSearchController& search, const CliArguments& arguments,
                                                const QString& image)
{
    if (!QFileInfo(image).isFile())
        co_return QStringLiteral("no such image file: ") + image;
    try {
        co_await search.selectImageFile(QFileInfo(image).absoluteFilePath());
        if (arguments.crop)
            search.updateCropRect(*arguments.crop);
        for (int turned = 0; turned < arguments.rotation; turned += 90)
            search.rotate();
        co_await search.executeSearch();
        co_return search.errorMessage();
    } catch (...) {
        co_return QStringLiteral("search failed: ") + errorText(std::current_exception());
    }
}

} // namespace

QCoro::Task<int> runSearch(ServiceLocator& registry, CliArguments arguments)
{
    auto& search = registry.get<PhotoSearchController>();
    search.setMode(SearchMode::file);
    search.setCandidateCount(arguments.top);
    search.setMatchingEnabled(arguments.verify);
    const bool several = arguments.imagePaths.size() > 1;
    int status = success;
    for (const QString& image : arguments.imagePaths) {
        if (several && !arguments.json)
            std::printf("IMAGE %s\n", qPrintable(image));
        const auto error = co_await searchImage(search, arguments, image);
        if (error) {
            printError(several ? image + QStringLiteral(": ") + *error : *error);
            if (arguments.json)
                printJson({{"image", image}, {"error", *error}});
            status = failure;
        } else if (arguments.json) {
            printJson(toJson(image, search));
        } else {
            printText(search);
        }
        std::fflush(stdout); // a script reading the results sees each image as soon as it is done
    }
    co_return status;
}

} // namespace kavren::cli
