#pragma once

#include <array>
#include <cstddef>

namespace kavren {

// Dot products of float vectors in 64-bit reals, in one fixed summation order: the products are
// added in groups of eight, each group left to right into a group sum that is then added to the
// total; the last products (fewer than eight) are added one at a time. Every variant gives the
// same bits as `dot`: the vector variants run their lanes across eight different rows, never
// across the components of one row, and since a float × float product is exact in a double, a
// fused multiply-add rounds exactly like the separate product and sum.
class DotProductKernel {
public:
    enum class Level { scalar, avx2, avx512 };
    static constexpr std::size_t rowsPerCall = 8;
    using Rows = std::array<const float*, rowsPerCall>;

    // The reference order, one pair of vectors at a time.
    static double dot(const float* a, const float* b, std::size_t length);

    // The fastest variant this processor runs, chosen once.
    static const DotProductKernel& best();
    static bool supported(Level level);
    // Only for a supported level.
    static DotProductKernel forLevel(Level level);

    Level level() const { return level_; }

    // Asks for a row to be brought into the cache ahead of its use.
    static void prefetch(const float* row, std::size_t bytes)
    {
#if defined(__GNUC__) || defined(__clang__)
        const char* bytesOfRow = reinterpret_cast<const char*>(row);
        for (std::size_t offset = 0; offset < bytes; offset += 64)
            __builtin_prefetch(bytesOfRow + offset);
#else
        (void)row;
        (void)bytes;
#endif
    }

    // out[r] = dot(rows[r], query) for the eight rows, with the query already widened to doubles.
    void score(const Rows& rows, const double* query, std::size_t length, double* out) const
    {
        function_(rows.data(), query, length, out);
    }

private:
    using Function = void (*)(const float* const* rows, const double* query, std::size_t length, double* out);
    DotProductKernel(Level level, Function function) : level_(level), function_(function) {}

    Level level_;
    Function function_;
};

} // namespace kavren
