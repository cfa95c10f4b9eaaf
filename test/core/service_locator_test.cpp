#include "core/di/service_locator.h"

#include <gtest/gtest.h>

using namespace kavren;

namespace {
struct IService {
    virtual ~IService() = default;
    virtual int value() const = 0;
};
struct Service : IService {
    explicit Service(int v) : v(v) {}
    int value() const override { return v; }
    int v;
};
struct Other {};
} // namespace

TEST(ServiceLocator, EagerAndLazyRegistrationByType)
{
    ServiceLocator locator;
    EXPECT_FALSE(locator.isRegistered<IService>());
    EXPECT_THROW(locator.get<IService>(), StateError);

    int factoryRuns = 0;
    locator.registerLazySingleton<IService>([&] {
        ++factoryRuns;
        return std::make_shared<Service>(7);
    });
    EXPECT_TRUE(locator.isRegistered<IService>());
    EXPECT_EQ(factoryRuns, 0);
    EXPECT_EQ(locator.get<IService>().value(), 7);
    EXPECT_EQ(&locator.get<IService>(), locator.getShared<IService>().get());
    EXPECT_EQ(factoryRuns, 1);

    auto other = std::make_shared<Other>();
    locator.registerSingleton(other);
    EXPECT_EQ(&locator.get<Other>(), other.get());
}

TEST(ServiceLocator, LazyFactoryMayLookUpOtherServices)
{
    ServiceLocator locator;
    locator.registerSingleton(std::make_shared<Service>(3));
    locator.registerLazySingleton<IService>(
        [&] { return std::make_shared<Service>(locator.get<Service>().value() + 1); });
    EXPECT_EQ(locator.get<IService>().value(), 4);
}

TEST(ServiceLocator, ServicesGoInTheReverseOrderOfRegistration)
{
    std::vector<int> destroyed;
    struct Noted {
        std::vector<int>& log;
        int id;
        ~Noted() { log.push_back(id); }
    };
    struct First : Noted {};
    struct Second : Noted {};
    struct Third : Noted {};
    {
        ServiceLocator locator;
        locator.registerSingleton(std::make_shared<First>(Noted{destroyed, 1}));
        locator.registerLazySingleton<Second>([&] { return std::make_shared<Second>(Noted{destroyed, 2}); });
        locator.registerSingleton(std::make_shared<Third>(Noted{destroyed, 3}));
        locator.get<Second>();
        destroyed.clear(); // the temporaries above
    }
    EXPECT_EQ(destroyed, (std::vector<int>{3, 2, 1}));
}
