#pragma once

#include "core/errors/app_failure.h"
#include "infrastructure/vector/local_vector_index_service.h"
#include "random_vectors.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <exception>
#include <optional>

namespace kavren::test {

// Runs a task to its end and rethrows its failure (QCoro::waitFor would wait forever for a task
// that fails).
template <typename T>
T finish(QCoro::Task<T> task)
{
    std::exception_ptr failure;
    auto capture = [](QCoro::Task<T> inner, std::exception_ptr& out) -> QCoro::Task<std::optional<T>> {
        try {
            co_return co_await std::move(inner);
        } catch (...) {
            out = std::current_exception();
        }
        co_return std::nullopt;
    };
    std::optional<T> result = QCoro::waitFor(capture(std::move(task), failure));
    if (failure)
        std::rethrow_exception(failure);
    return std::move(*result);
}

inline void finish(QCoro::Task<> task)
{
    std::exception_ptr failure;
    auto capture = [](QCoro::Task<> inner, std::exception_ptr& out) -> QCoro::Task<> {
        try {
            co_await std::move(inner);
        } catch (...) {
            out = std::current_exception();
        }
    };
    QCoro::waitFor(capture(std::move(task), failure));
    if (failure)
        std::rethrow_exception(failure);
}

// The message of the failure a task ends with: an AppFailure's message, any other error's text.
template <typename T>
QString failureText(QCoro::Task<T> task)
{
    try {
        finish(std::move(task));
    } catch (const AppFailure& failure) {
        return failure.message();
    } catch (const Error& error) {
        return error.toString();
    }
    return QStringLiteral("(no failure)");
}

// A fresh, initialised index whose file lives in a temporary folder.
class VectorIndexFixture : public ::testing::Test {
protected:
    void SetUp() override { QCoro::waitFor(index.initialize(path)); }

    void add(qint64 id, const std::vector<double>& v) { QCoro::waitFor(index.add(id, v)); }
    std::vector<VectorSearchResult> search(const std::vector<double>& query, int topK = 5)
    {
        return QCoro::waitFor(index.search(query, topK));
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
