#pragma once

#include "accuracy_tally.h"

#include <vector>

namespace kavren::bench {

// Prints each accuracy goal the matching is held to, the figure measured and whether it is met.
// The time goal (verification at most 1.5 times today's search) needs a second run with
// --no-verify and is read off the two tables.
void printGoals(const std::vector<AccuracyTally>& rows);

} // namespace kavren::bench
