#include "infrastructure/vector/seeded_random.h"

namespace kavren {

std::uint64_t SeededRandom::next()
{
    state_ += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

std::uint64_t SeededRandom::nextBits(int bits)
{
    // The high bits of SplitMix64 are as good as the low ones; taking them keeps the rule simple.
    return next() >> (64 - bits);
}

double SeededRandom::nextUnit()
{
    const std::uint64_t a = nextBits(26);
    const std::uint64_t b = nextBits(27);
    return static_cast<double>((a << 27) + b) * 0x1.0p-53;
}

} // namespace kavren
