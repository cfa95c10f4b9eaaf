#pragma once

#include <QObject>

namespace kavren {

class IVectorIndexService;
class ServiceLocator;

// Saves the vector index when the application is about to quit or its window is hidden; there is no
// other orderly shutdown.
class LifecycleListener : public QObject {
    Q_OBJECT
public:
    explicit LifecycleListener(ServiceLocator& registry, QObject* parent = nullptr);

    // Starts a save of the vector index when one is registered and initialised; the save is not awaited.
    void saveVectorIndex();
    // Saves the vector index to its end when it has changes that are not on disk yet. The
    // application's event loop has already stopped when it quits, so a save that was merely
    // started would never finish: this one runs in an event loop of its own.
    void saveVectorIndexBeforeQuit();

private:
    // The registered vector index when it is initialised.
    IVectorIndexService* initialisedIndex() const;

    ServiceLocator& registry_;
};

} // namespace kavren
