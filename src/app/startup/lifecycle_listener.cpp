#include "startup/lifecycle_listener.h"

#include "core/di/service_locator.h"
#include "core/utils/detached_task.h"
#include "domain/services/i_vector_index_service.h"

#include <QGuiApplication>

namespace kavren {

LifecycleListener::LifecycleListener(ServiceLocator& registry, QObject* parent) : QObject(parent), registry_(registry)
{
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &LifecycleListener::saveVectorIndex);
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationHidden)
                saveVectorIndex();
        });
    }
}

void LifecycleListener::saveVectorIndex()
{
    if (!registry_.isRegistered<IVectorIndexService>())
        return;
    auto& index = registry_.get<IVectorIndexService>();
    if (index.isInitialized())
        startDetached(index.save());
}

} // namespace kavren
