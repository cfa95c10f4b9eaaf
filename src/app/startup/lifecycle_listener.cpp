#include "startup/lifecycle_listener.h"

#include "core/di/service_locator.h"
#include "core/logging/app_logger.h"
#include "core/utils/detached_task.h"
#include "domain/services/i_vector_index_service.h"

#include <QGuiApplication>

namespace kavren {

namespace {

// QCoro::waitFor never returns for a task that fails, so the failure is caught and logged here.
QCoro::Task<> saveOrLog(IVectorIndexService& index)
{
    try {
        co_await index.save();
    } catch (...) {
        AppLogger::severe(QStringLiteral("Failed to save the vector index before quitting"), std::current_exception(),
                          QStringLiteral("Main"));
    }
}

} // namespace

LifecycleListener::LifecycleListener(ServiceLocator& registry, QObject* parent) : QObject(parent), registry_(registry)
{
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
            &LifecycleListener::saveVectorIndexBeforeQuit);
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationHidden)
                saveVectorIndex();
        });
    }
}

IVectorIndexService* LifecycleListener::initialisedIndex() const
{
    if (!registry_.isRegistered<IVectorIndexService>())
        return nullptr;
    auto& index = registry_.get<IVectorIndexService>();
    return index.isInitialized() ? &index : nullptr;
}

void LifecycleListener::saveVectorIndex()
{
    if (IVectorIndexService* index = initialisedIndex())
        startDetached(index->save());
}

void LifecycleListener::saveVectorIndexBeforeQuit()
{
    IVectorIndexService* index = initialisedIndex();
    if (index && index->hasUnsavedChanges())
        QCoro::waitFor(saveOrLog(*index));
}

} // namespace kavren
