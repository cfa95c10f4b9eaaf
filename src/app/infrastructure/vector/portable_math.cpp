#include "infrastructure/vector/portable_math.h"

#include <cmath>

namespace kavren::PortableMath {

namespace {

// Taylor series on [−π/4, π/4]; the first omitted terms are below 10^−17.
double cosNearZero(double r)
{
    const double z = r * r;
    return 1.0
        + z * (-1.0 / 2 + z * (1.0 / 24 + z * (-1.0 / 720 + z * (1.0 / 40320
        + z * (-1.0 / 3628800 + z * (1.0 / 479001600 + z * (-1.0 / 87178291200.0
        + z * (1.0 / 20922789888000.0))))))));
}

double sinNearZero(double r)
{
    const double z = r * r;
    return r
        + r * z * (-1.0 / 6 + z * (1.0 / 120 + z * (-1.0 / 5040 + z * (1.0 / 362880
        + z * (-1.0 / 39916800 + z * (1.0 / 6227020800.0 + z * (-1.0 / 1307674368000.0
        + z * (1.0 / 355687428096000.0))))))));
}

} // namespace

double log(double x)
{
    int exponent = 0;
    double m = std::frexp(x, &exponent); // exact: m in [0.5, 1)
    if (m < 0.70710678118654752440) {
        m *= 2;
        --exponent;
    }
    // log m = 2 atanh(s) = 2 (s + s³/3 + s⁵/5 + …) with |s| ≤ 0.172.
    const double s = (m - 1) / (m + 1);
    const double z = s * s;
    const double tail = 2.0 / 3 + z * (2.0 / 5 + z * (2.0 / 7 + z * (2.0 / 9 + z * (2.0 / 11
        + z * (2.0 / 13 + z * (2.0 / 15 + z * (2.0 / 17 + z * (2.0 / 19 + z * (2.0 / 21
        + z * (2.0 / 23))))))))));
    // ln 2 split so that exponent × ln2Hi is exact.
    constexpr double ln2Hi = 6.93147180369123816490e-01;
    constexpr double ln2Lo = 1.90821492927058770002e-10;
    const double e = exponent;
    return e * ln2Hi + (e * ln2Lo + (2 * s + s * z * tail));
}

double cos(double x)
{
    // π/2 split so that k × pio2Hi is exact for the arguments allowed.
    constexpr double twoOverPi = 6.36619772367581382433e-01;
    constexpr double pio2Hi = 1.57079632673412561417e+00;
    constexpr double pio2Lo = 6.07710050650619224932e-11;
    const double k = std::floor(x * twoOverPi + 0.5);
    const double r = (x - k * pio2Hi) - k * pio2Lo;
    const long long quadrant = static_cast<long long>(k) & 3;
    switch (quadrant) {
    case 0: return cosNearZero(r);
    case 1: return -sinNearZero(r);
    case 2: return -cosNearZero(r);
    default: return sinNearZero(r);
    }
}

} // namespace kavren::PortableMath
