#pragma once

#include "infrastructure/vector/seeded_random.h"

#include <cstdint>

namespace kavren::benchdata {

// The draws the generator makes, from the project's own seeded generator, so that a seed writes the
// same benchmark again.
class RandomDraws {
public:
    explicit RandomDraws(std::uint64_t seed) : random_(seed) {}

    double uniform(double low, double high) { return low + (high - low) * random_.nextUnit(); }
    // An integer in [low, high].
    int integer(int low, int high) { return low + static_cast<int>(random_.nextUnit() * (high - low + 1)); }
    bool chance(double probability) { return random_.nextUnit() < probability; }
    // A seed for an independent stream, so that adding a draw in one place leaves the others alone.
    std::uint64_t fork() { return random_.next(); }

private:
    SeededRandom random_;
};

} // namespace kavren::benchdata
