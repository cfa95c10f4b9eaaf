#include "scene.h"

#include "application/health/health_controller.h"
#include "core/di/service_locator.h"
#include "demo_library.h"
#include "domain/repositories/i_photo_repository.h"

namespace kavren::screenshots {

namespace {

// Two photos failed (one without a message), two deleted from disk, and a reconciliation finished, so
// that every card of the storage screen shows.
QCoro::Task<> prepareHealthMaintenance(SceneContext c)
{
    auto& photos = c.registry.get<IPhotoRepository>();
    const QStringList& paths = c.library.photoPaths();
    const std::vector<std::pair<PhotoStatus, std::optional<QString>>> changes = {
        {PhotoStatus::failed, QStringLiteral("Image data is truncated (unexpected end of JPEG stream)")},
        {PhotoStatus::failed, std::nullopt},
        {PhotoStatus::deleted, std::nullopt},
        {PhotoStatus::deleted, std::nullopt},
    };
    for (std::size_t i = 0; i < changes.size() && i < std::size_t(paths.size()); ++i) {
        const std::optional<Photo> photo = co_await photos.getPhotoByPath(paths[qsizetype(i)]);
        if (photo && photo->id && photo->status != changes[i].first)
            co_await photos.updatePhotoStatus(*photo->id, changes[i].first, changes[i].second);
    }
    auto& health = c.registry.get<HealthController>();
    if (!health.lastReconciliation())
        co_await health.reconcileLibrary();
    co_await health.loadHealthReport();
}

} // namespace

// A screen adds its states here: one line per scene, with a function that prepares it.
std::vector<Scene> allScenes()
{
    return {
        {QStringLiteral("home"), AppView::home, {}},
        {QStringLiteral("library"), AppView::library, {}},
        {QStringLiteral("search"), AppView::search, {}},
        {QStringLiteral("health"), AppView::health, {}},
        {QStringLiteral("health-maintenance"), AppView::health, prepareHealthMaintenance},
        {QStringLiteral("settings"), AppView::settings, {}},
    };
}

} // namespace kavren::screenshots
