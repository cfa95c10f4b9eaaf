#include "infrastructure/platform/move_pairer.h"

#include <gtest/gtest.h>

using namespace kavren;
using Kind = RawFileSystemEvent::Kind;

TEST(MovePairer, HeldHalfKeepsLaterChangesBehindItUntilPairedInPlace)
{
    MovePairer pairer;
    pairer.add({Kind::modified, "/r/x.jpg", std::nullopt, false});
    pairer.holdMovedFrom(7, "/r/a.jpg", false);
    pairer.add({Kind::created, "/r/c.jpg", std::nullopt, false});

    EXPECT_EQ(pairer.takeReady(), (std::vector<RawFileSystemEvent>{{Kind::modified, "/r/x.jpg", std::nullopt, false}}));
    EXPECT_TRUE(pairer.takeReady().empty());
    EXPECT_TRUE(pairer.hasHeld());

    EXPECT_FALSE(pairer.pairMovedTo(8, "/r/other.jpg"));
    ASSERT_TRUE(pairer.pairMovedTo(7, "/r/b.jpg"));
    EXPECT_FALSE(pairer.hasHeld());
    EXPECT_EQ(pairer.takeReady(), (std::vector<RawFileSystemEvent>{{Kind::moved, "/r/a.jpg", "/r/b.jpg", false},
                                                                   {Kind::created, "/r/c.jpg", std::nullopt, false}}));
}

TEST(MovePairer, LoneOldHalvesExpireAsDeletionsInOrder)
{
    MovePairer pairer;
    pairer.holdMovedFrom(1, "/r/album", true);
    pairer.add({Kind::created, "/r/album", std::nullopt, true});
    pairer.holdMovedFrom(2, "/r/a.jpg", false);

    EXPECT_EQ(pairer.expireAll(), (std::vector<RawFileSystemEvent>{{Kind::deleted, "/r/album", std::nullopt, true},
                                                                   {Kind::created, "/r/album", std::nullopt, true},
                                                                   {Kind::deleted, "/r/a.jpg", std::nullopt, false}}));
    EXPECT_FALSE(pairer.hasHeld());
    EXPECT_FALSE(pairer.pairMovedTo(2, "/r/b.jpg"));
}
