#include "core/di/service_locator.h"

namespace kavren {

ServiceLocator::~ServiceLocator()
{
    for (auto key = registrationOrder_.rbegin(); key != registrationOrder_.rend(); ++key)
        entries_.erase(*key);
}

void ServiceLocator::remember(std::type_index key)
{
    if (!entries_.contains(key))
        registrationOrder_.push_back(key);
}

std::shared_ptr<void> ServiceLocator::instance(std::type_index key)
{
    auto it = entries_.find(key);
    if (it == entries_.end())
        throw StateError(QStringLiteral("No service registered for type %1").arg(QString::fromLatin1(key.name())));
    Entry& entry = it->second;
    if (!entry.instance) {
        // Keep the factory's result even if the factory itself registered more services.
        auto made = entry.factory();
        entries_[key].instance = std::move(made);
        return entries_[key].instance;
    }
    return entry.instance;
}

ServiceLocator& sl()
{
    // Services live until the process ends; there is no orderly shutdown, so the registry is
    // never destroyed (destroying it after the Qt application would tear services down too late).
    static auto* registry = new ServiceLocator;
    return *registry;
}

} // namespace kavren
