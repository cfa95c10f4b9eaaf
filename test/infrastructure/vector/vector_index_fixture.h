#pragma once

#include "infrastructure/vector/local_vector_index_service.h"
#include "random_vectors.h"
#include "support/task_failure.h"
#include "support/wait_for.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kavren::test {

// The text form of the failure of every operation on an index that is not initialised.
inline const QString notInitialized = QStringLiteral("AppFailure(null): LocalVectorIndexService is not initialized. ");

// A fresh, initialised index whose file lives in a temporary folder.
class VectorIndexFixture : public ::testing::Test {
protected:
    void SetUp() override { test::waitFor(index.initialize(path)); }

    void add(qint64 id, const std::vector<double>& v) { test::waitFor(index.add(id, v)); }
    std::vector<VectorSearchResult> search(const std::vector<double>& query, int topK = 5)
    {
        return test::waitFor(index.search(query, topK));
    }
    // Adds ids first … first + n − 1 with random vectors and returns the vectors.
    std::vector<std::vector<double>> fill(qint64 first, int n, unsigned seed)
    {
        RandomVectors random(seed);
        std::vector<std::vector<double>> vectors;
        for (int i = 0; i < n; ++i) {
            vectors.push_back(random.next());
            add(first + i, vectors.back());
        }
        return vectors;
    }

    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("vector_index.pvi"));
    LocalVectorIndexService index;
};

} // namespace kavren::test
