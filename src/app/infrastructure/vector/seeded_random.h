#pragma once

#include <cstdint>

namespace kavren {

// SplitMix64 (Steele, Lea and Flood, 2014): the state advances by a fixed odd constant and each
// output is the state mixed by two multiply-xorshift rounds. It is pure 64-bit integer
// arithmetic, so a seed gives the same stream on every platform and compiler, which is what the
// centroids need; std:: distributions are implementation-defined and would not.
class SeededRandom {
public:
    explicit SeededRandom(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next();
    // The next integer in [0, 2^bits), taken from the high bits of the next output (bits 1..64).
    std::uint64_t nextBits(int bits);
    // A uniform real in [0, 1) with 53 random bits: (A × 2^27 + B) ÷ 2^53 for A < 2^26, B < 2^27.
    double nextUnit();

private:
    std::uint64_t state_;
};

} // namespace kavren
