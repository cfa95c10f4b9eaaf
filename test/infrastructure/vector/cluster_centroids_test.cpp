/*
 * Checks the arithmetic behind the cluster centroids, from the seeded generator through the
 * portable log and cos to the 128 unit vectors, and then the searches over them. Exact values are
 * pinned where results must be the same on every build, and tolerances are used where only
 * closeness to the C library or to unit length matters.
 */
#include "infrastructure/vector/cluster_centroids.h"
#include "infrastructure/vector/portable_math.h"
#include "infrastructure/vector/seeded_random.h"
#include "random_vectors.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kavren;

TEST(SeededRandom, FollowsSplitMix64AndDrawsTheStatedRanges)
{
    SeededRandom zero(0);
    EXPECT_EQ(zero.next(), 0xE220A8397B1DCDAFULL);
    EXPECT_EQ(zero.next(), 0x6E789E6AA1B965F4ULL);

    // Equal seeds give equal sequences, so reading a in two pieces reveals how b builds its unit
    // value. The pieces are drawn in separate statements because operands within one expression
    // may be evaluated in either order.
    SeededRandom a(42), b(42);
    for (int i = 0; i < 1000; ++i) {
        const std::uint64_t high = a.nextBits(26);
        const std::uint64_t low = a.nextBits(27);
        EXPECT_LT(high, 1ULL << 26);
        EXPECT_LT(low, 1ULL << 27);
        const double unit = b.nextUnit();
        // 26 + 27 bits make a 53-bit integer, and the divisor is 2^53. The largest result is (2^53
        // - 1) / 2^53, which a double holds exactly, so 1.0 is never reached.
        EXPECT_EQ(unit, double((high << 27) + low) / 9007199254740992.0);
        EXPECT_GE(unit, 0.0);
        EXPECT_LT(unit, 1.0);
    }
}

TEST(PortableMath, AgreesWithTheCLibraryToTheLastPlaces)
{
    SeededRandom random(3);
    for (int i = 0; i < 20000; ++i) {
        // nextUnit can return 0, whose logarithm is minus infinity, hence the lower bound.
        const double u = std::max(random.nextUnit(), 1e-7);
        EXPECT_NEAR(PortableMath::log(u), std::log(u), 4e-16 * std::abs(std::log(u)) + 1e-300) << u;
        const double x = 6.283185307179586 * random.nextUnit();
        EXPECT_NEAR(PortableMath::cos(x), std::cos(x), 4e-16) << x;
    }
    for (double x : {1.0, 2.0, 0.5, 1e-7, 0.7071067811865476, 1.4142135623730951})
        EXPECT_NEAR(PortableMath::log(x), std::log(x), 2e-16) << x;
    EXPECT_EQ(PortableMath::log(1.0), 0.0);
    EXPECT_EQ(PortableMath::cos(0.0), 1.0);
}

TEST(ClusterCentroids, SeededUnitDirectionsThatNeverChange)
{
    const ClusterCentroids first(512);
    const ClusterCentroids second(512);
    ASSERT_EQ(first.values().size(), 128u * 512u);
    EXPECT_EQ(first.values(), second.values());
    for (int c = 0; c < 128; ++c) {
        // Centroids lie one after another, 512 floats each, so number c starts at c * 512. Summing
        // in double keeps rounding well below the tolerance.
        double sum = 0;
        for (int j = 0; j < 512; ++j)
            sum += double(first.values()[c * 512 + j]) * first.values()[c * 512 + j];
        EXPECT_NEAR(std::sqrt(sum), 1.0, 1e-6);
    }
    // Pinned, so that a change of the generator, the draws or the arithmetic cannot go unseen:
    // indexes already saved keep their centroids, but fresh ones must match across builds.
    const QByteArray bytes(reinterpret_cast<const char*>(first.values().data()),
                           qsizetype(first.values().size() * sizeof(float)));
    // The digest covers the floats as they lie in memory, so one changed bit in a single value, or
    // another byte order, alters it.
    EXPECT_EQ(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString(), "75c3a8a50e2001c507d5dd19c3d3afe3782b67935476cf532b21235e47a55b65");
}

TEST(ClusterCentroids, NearestAndProbeOrder)
{
    const ClusterCentroids centroids(512);
    // A centroid is its own nearest cluster and heads its own probe order.
    for (int c : {0, 5, 127}) {
        const float* centroid = centroids.values().data() + c * 512;
        EXPECT_EQ(centroids.nearest(centroid), c);
        // The probe takes doubles while nearest takes floats; widening is exact, so both see the
        // same vector.
        const std::vector<double> widened(centroid, centroid + 512);
        const std::vector<int> probe = centroids.probe(widened.data(), 12);
        ASSERT_EQ(probe.size(), 12u);
        EXPECT_EQ(probe.front(), c);
    }
    // Probe order is by falling dot product.
    test::RandomVectors random(11);
    const std::vector<double> query = random.next();
    // Asking for all 128 clusters returns the complete order, so each neighbouring pair can be
    // compared.
    const std::vector<int> all = centroids.probe(query.data(), 128);
    ASSERT_EQ(all.size(), 128u);
    const auto q = test::toFloats(query);
    for (std::size_t i = 1; i < all.size(); ++i) {
        const float* a = centroids.values().data() + all[i - 1] * 512;
        const float* b = centroids.values().data() + all[i] * 512;
        double da = 0, db = 0;
        for (int j = 0; j < 512; ++j) {
            da += double(a[j]) * query[j];
            db += double(b[j]) * query[j];
        }
        // The slack allows for sums that round differently here than in the probe.
        EXPECT_GE(da + 1e-12, db);
    }
    // Ties go to the lowest cluster; with no number at all cluster 0 wins.
    const std::vector<float> zero(512, 0.0f);
    // A zero vector has the dot product 0 with every centroid, so all 128 tie.
    EXPECT_EQ(centroids.nearest(zero.data()), 0);
    const std::vector<float> nan(512, std::numeric_limits<float>::quiet_NaN());
    // Ordered comparisons with NaN are all false, so no cluster ever beats another, yet the result
    // must still be a valid index.
    EXPECT_EQ(centroids.nearest(nan.data()), 0);
    const std::vector<double> nanQuery(512, std::numeric_limits<double>::quiet_NaN());
    // Only the count is checked, since NaN scores define no order.
    EXPECT_EQ(centroids.probe(nanQuery.data(), 12).size(), 12u);
}
