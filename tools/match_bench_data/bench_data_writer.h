#pragma once

#include "bench_data_options.h"
#include "bench_manifest.h"
#include "random_draws.h"

#include <opencv2/core.hpp>

#include <functional>

namespace kavren::benchdata {

// Writes a benchmark folder: archive/ with bursts and single photos, queries/ with every kind of
// query, and manifest.json saying what each query should find.
class BenchDataWriter {
public:
    explicit BenchDataWriter(BenchDataOptions options);

    // Throws std::runtime_error when a photo cannot be read or a file cannot be written.
    BenchManifest write();

private:
    // The photo of scene number index, made up or read from the given folder.
    using SceneSource = std::function<cv::Mat(int index, RandomDraws& random)>;

    void writeArchive(const SceneSource& scenes);
    void writeQueries(const QString& kind);
    void writeStrangers(const SceneSource& strangers);
    void addQuery(BenchQuery query, const cv::Mat& photo, RandomDraws& random);
    QString queryPath(const QString& kind, int index) const;

    BenchDataOptions options_;
    RandomDraws random_;
    BenchManifest manifest_;
};

} // namespace kavren::benchdata
