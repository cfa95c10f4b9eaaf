#pragma once

#include <cmath>
#include <random>
#include <vector>

namespace kavren::test {

// Unit vectors in random directions, reproducible from a seed.
class RandomVectors {
public:
    explicit RandomVectors(unsigned seed, std::size_t dimension = 512) : engine_(seed), dimension_(dimension) {}

    std::vector<double> next()
    {
        std::vector<double> v(dimension_);
        double sum = 0;
        for (double& x : v) {
            x = normal_(engine_);
            sum += x * x;
        }
        for (double& x : v)
            x /= std::sqrt(sum);
        return v;
    }

private:
    std::mt19937_64 engine_;
    std::normal_distribution<double> normal_;
    std::size_t dimension_;
};

inline std::vector<float> toFloats(const std::vector<double>& v)
{
    return std::vector<float>(v.begin(), v.end());
}

} // namespace kavren::test
