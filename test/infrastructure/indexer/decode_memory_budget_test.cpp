#include "infrastructure/indexer/decode_memory_budget.h"
#include "support/wait_for.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

using namespace kavren;
using namespace kavren::test;
using namespace std::chrono_literals;

namespace {

using Lease = DecodeMemoryBudget::Lease;

// Runs the event loop until the task has its lease, or gives up.
std::optional<Lease> leaseOf(QCoro::Task<Lease>& task)
{
    if (!waitUntil([&] { return task.isReady(); }, 5s))
        return std::nullopt;
    return test::waitFor(std::move(task));
}

} // namespace

TEST(DecodeMemoryBudget, PhotosWaitUntilThoseDecodingLeaveRoom)
{
    DecodeMemoryBudget budget(100);
    auto first = budget.acquire(60);
    auto second = budget.acquire(30);
    std::optional<Lease> a = leaseOf(first);
    std::optional<Lease> b = leaseOf(second);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(budget.inUse(), 90);

    auto third = budget.acquire(50);
    runEventLoopFor(50ms);
    EXPECT_FALSE(third.isReady());
    b.reset();
    runEventLoopFor(50ms);
    EXPECT_FALSE(third.isReady()); // 60 + 50 would still not fit
    a.reset();
    std::optional<Lease> c = leaseOf(third);
    ASSERT_TRUE(c);
    EXPECT_EQ(budget.inUse(), 50);
    c.reset();
    EXPECT_EQ(budget.inUse(), 0);
}

TEST(DecodeMemoryBudget, OnePhotoAlwaysGoesAheadAndALargerBudgetLetsWaitersThrough)
{
    DecodeMemoryBudget budget(100);
    auto huge = budget.acquire(500);
    std::optional<Lease> alone = leaseOf(huge);
    ASSERT_TRUE(alone);
    EXPECT_EQ(budget.inUse(), 500);

    auto next = budget.acquire(10);
    runEventLoopFor(50ms);
    EXPECT_FALSE(next.isReady());
    budget.setBytes(1000);
    std::optional<Lease> beside = leaseOf(next);
    ASSERT_TRUE(beside);
    EXPECT_EQ(budget.inUse(), 510);
}

TEST(DecodeMemoryBudget, DefaultsToAQuarterOfTheMachinesMemory)
{
    const qint64 bytes = DecodeMemoryBudget::defaultBytes();
    EXPECT_GE(bytes, qint64(64) << 20);
    EXPECT_EQ(DecodeMemoryBudget().bytes(), bytes);
}
