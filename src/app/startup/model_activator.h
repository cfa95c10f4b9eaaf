#pragma once

#include "application/model/i_model_activator.h"

namespace kavren {

class ServiceLocator;

// Loads a newly placed model into the running program when none is loaded yet: nothing has been
// embedded with another model in this run, so the indexer can simply start. With a model in use
// (a test model, or one being replaced) the swap waits for a restart.
class ModelActivator : public IModelActivator {
public:
    explicit ModelActivator(ServiceLocator& registry);

    QCoro::Task<Activation> activate(QString modelPath) override;
    void restart() override;

private:
    ServiceLocator& registry_;
};

} // namespace kavren
