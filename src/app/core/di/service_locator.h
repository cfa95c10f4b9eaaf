#pragma once

#include "core/errors/exceptions.h"

#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace kavren {

// Maps a type key to the one instance of that service. Instances are registered eagerly or
// made by a factory on first lookup; nothing is ever unregistered.
class ServiceLocator {
public:
    ServiceLocator() = default;
    // Later services depend on earlier ones, so they go first.
    ~ServiceLocator();
    ServiceLocator(const ServiceLocator&) = delete;
    ServiceLocator& operator=(const ServiceLocator&) = delete;

    template <typename T>
    void registerSingleton(std::shared_ptr<T> instance)
    {
        remember(typeid(T));
        entries_[typeid(T)] = Entry{std::move(instance), {}};
    }

    template <typename T>
    void registerLazySingleton(std::function<std::shared_ptr<T>()> factory)
    {
        remember(typeid(T));
        entries_[typeid(T)] = Entry{nullptr, [f = std::move(factory)] { return std::shared_ptr<void>(f()); }};
    }

    template <typename T>
    bool isRegistered() const
    {
        return entries_.contains(typeid(T));
    }

    // Raises StateError for a key that was never registered.
    template <typename T>
    T& get()
    {
        return *static_cast<T*>(instance(typeid(T)).get());
    }

    template <typename T>
    std::shared_ptr<T> getShared()
    {
        return std::static_pointer_cast<T>(instance(typeid(T)));
    }

private:
    struct Entry {
        std::shared_ptr<void> instance;
        std::function<std::shared_ptr<void>()> factory;
    };

    std::shared_ptr<void> instance(std::type_index key);
    void remember(std::type_index key);

    std::unordered_map<std::type_index, Entry> entries_;
    std::vector<std::type_index> registrationOrder_;
};

// The process-wide registry.
ServiceLocator& sl();

} // namespace kavren
