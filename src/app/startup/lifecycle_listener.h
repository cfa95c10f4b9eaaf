#pragma once

#include <QObject>

namespace kavren {

class ServiceLocator;

// Saves the vector index when the application is about to quit or its window is hidden; there is no
// other orderly shutdown.
class LifecycleListener : public QObject {
    Q_OBJECT
public:
    explicit LifecycleListener(ServiceLocator& registry, QObject* parent = nullptr);

    // Starts a save of the vector index when one is registered and initialised; the save is not awaited.
    void saveVectorIndex();

private:
    ServiceLocator& registry_;
};

} // namespace kavren
