#pragma once

namespace kavren {

// Natural logarithm and cosine built from +, −, ×, ÷ alone, so that they give the same bits on
// every platform (the C library's versions may differ in the last place between systems, and
// the centroids derived from them must not). Accurate to about one unit in the last place.
namespace PortableMath {

// For positive finite x.
double log(double x);
// For |x| below about 10^6 (the argument reduction keeps k × π/2 exact up to there).
double cos(double x);

} // namespace PortableMath
} // namespace kavren
