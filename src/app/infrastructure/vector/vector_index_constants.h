#pragma once

#include <cstddef>
#include <cstdint>

namespace kavren::vector_index {

// Values per vector of a fresh index; a loaded file brings its own.
inline constexpr std::size_t defaultDimension = 512;
inline constexpr int numClusters = 128;
// Clusters scanned by the clustered search.
inline constexpr int nProbe = 12 < numClusters ? 12 : numClusters;
// Vectors per storage block: large enough that a block is one allocation of 51.2 MB at 512
// values, small enough that a growing index never reallocates what it already holds.
inline constexpr std::size_t blockSize = 25'000;
// Below this many vectors every vector is scored; from here on only the probed clusters.
inline constexpr std::size_t exhaustiveSearchLimit = 5'000;
inline constexpr std::uint64_t centroidSeed = 42;

// Position of a vector in the index; slots are numbered without gaps.
using Slot = std::uint32_t;

} // namespace kavren::vector_index
