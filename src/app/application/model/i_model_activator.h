#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace kavren {

// Brings a model file just put in place into use: in the running program when that is safe, else by a
// restart the user asks for.
class IModelActivator {
public:
    enum class Activation {
        loaded,        // the model runs now and indexing has started
        restartNeeded, // another model is in use; the new one is loaded at the next start
    };

    virtual ~IModelActivator() = default;

    // Never raises: a model that does not load asks for the restart, whose start-up reports it.
    virtual QCoro::Task<Activation> activate(QString modelPath) = 0;
    // Starts the program anew with the same arguments and ends this one.
    virtual void restart() = 0;
};

} // namespace kavren
