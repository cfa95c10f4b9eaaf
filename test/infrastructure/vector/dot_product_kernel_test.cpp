#include "infrastructure/vector/dot_product_kernel.h"
#include "infrastructure/vector/local_vector_index_service.h"
#include "random_vectors.h"

#include <gtest/gtest.h>

using namespace kavren;

TEST(DotProduct, SumsInGroupsOfEightThenTheRestOneByOne)
{
    // Next to 1e16 (spacing 2) a lone 1 is lost, a group sum of 8 is not: the order shows.
    const std::vector<float> ones(19, 1.0f);
    const std::vector<float> b = {1e16f, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    const double big = 1e16f;
    double leftToRight = 0;
    for (float x : b)
        leftToRight += x;
    EXPECT_EQ(LocalVectorIndexService::dotProduct(ones.data(), 0, b.data(), 0, b.size()), big + 8);
    EXPECT_EQ(leftToRight, big);

    const std::vector<float> x = {9, 2, 3, 4};
    const std::vector<float> y = {7, 7, 5, 6};
    EXPECT_EQ(LocalVectorIndexService::dotProduct(x.data(), 1, y.data(), 2, 2), 2.0 * 5 + 3.0 * 6);
    EXPECT_EQ(LocalVectorIndexService::dotProduct(x.data(), 0, y.data(), 0, 0), 0.0);
}

TEST(DotProductKernel, EveryVariantGivesTheReferenceBits)
{
    using Level = DotProductKernel::Level;
    test::RandomVectors random(7, 1024);
    std::vector<std::vector<float>> rows;
    for (int r = 0; r < 8; ++r) {
        auto v = test::toFloats(random.next());
        v[r] = r % 2 ? 1e30f : -1e-30f; // far-apart magnitudes make any reordering visible
        rows.push_back(v);
    }
    const std::vector<float> query = test::toFloats(random.next());
    const std::vector<double> widened(query.begin(), query.end());
    DotProductKernel::Rows pointers;
    for (int r = 0; r < 8; ++r)
        pointers[r] = rows[r].data();

    int tested = 0;
    for (Level level : {Level::scalar, Level::avx2, Level::avx512}) {
        if (!DotProductKernel::supported(level))
            continue;
        ++tested;
        const auto kernel = DotProductKernel::forLevel(level);
        EXPECT_EQ(kernel.level(), level);
        for (std::size_t length : {0, 1, 7, 8, 9, 15, 16, 511, 512, 513, 1024}) {
            double out[8];
            kernel.score(pointers, widened.data(), length, out);
            for (int r = 0; r < 8; ++r) {
                const double expected = DotProductKernel::dot(rows[r].data(), query.data(), length);
                EXPECT_EQ(out[r], expected) << "level " << int(level) << " length " << length << " row " << r;
            }
        }
    }
    EXPECT_GE(tested, 1);
    EXPECT_TRUE(DotProductKernel::supported(DotProductKernel::best().level()));
}
