#pragma once

#include <cstddef>
#include <vector>

namespace kavren {

// The coarse quantizer: 128 fixed directions, each vector filed under the one it is most
// similar to. Fresh centroids are drawn from a fixed seed so that every start makes the same
// ones; a loaded index brings its own.
class ClusterCentroids {
public:
    explicit ClusterCentroids(std::size_t dimension);

    void generate(std::size_t dimension);
    // Centroid by centroid, 128 × dimension values.
    void assign(const std::vector<float>& values, std::size_t dimension);

    std::size_t dimension() const { return dimension_; }
    const std::vector<float>& values() const { return values_; }

    // The cluster with the largest dot product; ties go to the lowest number, and cluster 0
    // wins when no product is a number.
    int nearest(const float* vector) const;
    // The `count` clusters with the largest dot product with the query (widened to doubles),
    // best first.
    std::vector<int> probe(const double* query, int count) const;

private:
    // 128 directions from the fixed seed (Box–Muller draws), each scaled to unit length.
    static std::vector<float> draw(std::size_t dimension);
    std::vector<double> scores(const double* query) const;

    std::size_t dimension_ = 0;
    std::vector<float> values_;
};

} // namespace kavren
