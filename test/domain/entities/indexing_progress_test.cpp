#include "domain/entities/indexing_progress.h"

#include <gtest/gtest.h>

using namespace kavren;

TEST(IndexingProgress, PercentIsTheShareOfPhotosInAnEndState)
{
    EXPECT_EQ(IndexingProgress{}.percent(), 0.0);

    IndexingProgress progress;
    progress.total = 10;
    progress.indexed = 4;
    progress.failed = 1;
    EXPECT_DOUBLE_EQ(progress.percent(), 0.5);

    // Counts read at slightly different moments never give more than everything.
    progress.indexed = 12;
    EXPECT_EQ(progress.percent(), 1.0);
}
