#include "infrastructure/vector/cluster_centroids.h"

#include "infrastructure/vector/dot_product_kernel.h"
#include "infrastructure/vector/portable_math.h"
#include "infrastructure/vector/seeded_random.h"
#include "infrastructure/vector/vector_index_constants.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace kavren {

using vector_index::numClusters;
static_assert(numClusters % DotProductKernel::rowsPerCall == 0, "centroids are scored eight at a time");

namespace {

// Orders NaN below every number, so that sorting stays a strict weak order.
double rankKey(double product)
{
    return std::isnan(product) ? -std::numeric_limits<double>::infinity() : product;
}

} // namespace

ClusterCentroids::ClusterCentroids(std::size_t dimension)
{
    generate(dimension);
}

std::vector<float> ClusterCentroids::draw(std::size_t dimension)
{
    constexpr double twoPi = 6.283185307179586;
    std::vector<float> values(numClusters * dimension);
    SeededRandom random(vector_index::centroidSeed);
    for (int c = 0; c < numClusters; ++c) {
        float* centroid = values.data() + c * dimension;
        double sumOfSquares = 0.0;
        for (std::size_t j = 0; j < dimension; ++j) {
            const double u1 = std::max(random.nextUnit(), 1e-7);
            const double u2 = random.nextUnit();
            const double z = std::sqrt(-2.0 * PortableMath::log(u1)) * PortableMath::cos(twoPi * u2);
            centroid[j] = static_cast<float>(z);
            sumOfSquares += z * z;
        }
        const double norm = std::sqrt(sumOfSquares);
        if (norm > 0) {
            for (std::size_t j = 0; j < dimension; ++j)
                centroid[j] = static_cast<float>(centroid[j] / norm);
        }
    }
    return values;
}

void ClusterCentroids::generate(std::size_t dimension)
{
    // Drawn once per process for the usual dimension: every fresh index gets the same values.
    static const std::vector<float> usual = draw(vector_index::defaultDimension);
    dimension_ = dimension;
    if (dimension == vector_index::defaultDimension)
        values_ = usual; // into the storage already held
    else
        values_ = draw(dimension);
}

void ClusterCentroids::assign(const std::vector<float>& values, std::size_t dimension)
{
    dimension_ = dimension;
    values_.assign(values.begin(), values.end()); // into the storage already held
}

std::vector<double> ClusterCentroids::scores(const double* query) const
{
    const auto& kernel = DotProductKernel::best();
    std::vector<double> result(numClusters);
    for (int c = 0; c < numClusters; c += DotProductKernel::rowsPerCall) {
        DotProductKernel::Rows rows;
        for (std::size_t r = 0; r < rows.size(); ++r)
            rows[r] = values_.data() + (c + r) * dimension_;
        kernel.score(rows, query, dimension_, result.data() + c);
    }
    return result;
}

int ClusterCentroids::nearest(const float* vector) const
{
    const std::vector<double> widened(vector, vector + dimension_);
    const std::vector<double> products = scores(widened.data());
    int best = 0;
    double bestProduct = -std::numeric_limits<double>::infinity();
    for (int c = 0; c < numClusters; ++c) {
        if (products[c] > bestProduct) {
            best = c;
            bestProduct = products[c];
        }
    }
    return best;
}

std::vector<int> ClusterCentroids::probe(const double* query, int count) const
{
    const std::vector<double> products = scores(query);
    std::vector<int> order(numClusters);
    std::iota(order.begin(), order.end(), 0);
    const auto taken = order.begin() + std::clamp(count, 0, numClusters);
    std::partial_sort(order.begin(), taken, order.end(), [&](int a, int b) {
        const double ka = rankKey(products[a]);
        const double kb = rankKey(products[b]);
        return ka != kb ? ka > kb : a < b;
    });
    order.erase(taken, order.end());
    return order;
}

} // namespace kavren
