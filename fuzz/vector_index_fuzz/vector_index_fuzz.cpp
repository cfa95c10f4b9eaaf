// Feeds arbitrary bytes to the vector index loader as the index file. Whatever loads must answer
// a search and take a removal; whatever does not must fail cleanly and leave the file alone.

#include "infrastructure/vector/local_vector_index_service.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <exception>

using namespace kavren;

namespace {

// Runs a task to its end; true when it did not fail. (QCoro::waitFor would wait forever for a
// task that fails.)
template <typename T>
bool succeeds(QCoro::Task<T> task)
{
    auto capture = [](QCoro::Task<T> inner, bool& ok) -> QCoro::Task<> {
        try {
            co_await std::move(inner);
            ok = true;
        } catch (const std::exception&) {
            ok = false;
        }
    };
    bool ok = false;
    QCoro::waitFor(capture(std::move(task), ok));
    return ok;
}

QString indexPath;
// One index for the whole run, as in the program: every input initialises it afresh.
LocalVectorIndexService* vectorIndex = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Event loops and the worker pool need an application object; it lives for the whole run.
    static QCoreApplication app(*argc, *argv);
    static QTemporaryDir folder;
    static LocalVectorIndexService service;
    indexPath = folder.filePath(QStringLiteral("vector_index.pvi"));
    vectorIndex = &service;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        QFile file(indexPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            std::abort();
    }
    if (succeeds(vectorIndex->initialize(indexPath))) {
        const auto ids = vectorIndex->indexedPhotoIds();
        std::vector<double> query(512, 0.0);
        query[0] = 1.0;
        succeeds(vectorIndex->search(query, 5)); // fails cleanly when the file has another dimension
        if (!ids.empty() && !succeeds(vectorIndex->remove(ids.front())))
            std::abort();
    } else {
        if (vectorIndex->isInitialized())
            std::abort();
        QFile file(indexPath);
        if (!file.open(QIODevice::ReadOnly) || file.readAll() != bytes)
            std::abort(); // a failed load must leave the file as it was
    }
    return 0;
}
