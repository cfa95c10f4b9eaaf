#include "application/search/search_failure_message.h"

#include "core/errors/app_failure.h"
#include "core/errors/exceptions.h"

namespace kavren {

QString searchFailureMessage(const std::exception_ptr& error)
{
    const QString unclear = QStringLiteral("Unable to complete search. Please verify image clarity and try again.");
    if (!error)
        return unclear;
    try {
        std::rethrow_exception(error);
    } catch (const ModelFailure&) {
        return QStringLiteral("Photo search is temporarily unavailable. Please restart Quillane.");
    } catch (const CameraFailure&) {
        return QStringLiteral("Camera capture was interrupted. Please check your camera connection.");
    } catch (const StorageFailure&) {
        return QStringLiteral("Visual search index is refreshing. Please try again in a moment.");
    } catch (const DatabaseFailure&) {
        return QStringLiteral("Photo database is busy. Please try again in a few moments.");
    } catch (...) {
        return unclear;
    }
}

QString emptyLibraryMessage()
{
    // Names the library screen's real button.
    return QStringLiteral("No photos have been indexed with visual embeddings yet. Please go to Photo Library and "
                          "click \"Scan for New Photos\".");
}

} // namespace kavren
