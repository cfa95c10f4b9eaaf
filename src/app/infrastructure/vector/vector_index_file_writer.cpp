/*
 * Builds a complete index file at its own path and can then put it in place of another. The calls
 * have an order: writeHead, then append for each record with writeBuffered awaited whenever append
 * returns true, then finish, and replace last. Workers report success as a bool or an error text,
 * and the coroutine raises the exception once it is back from the await.
 */
#include "infrastructure/vector/vector_index_file_writer.h"

#include "core/errors/app_failure.h"
#include "core/utils/worker.h"
#include "infrastructure/platform/durable_file_operations.h"
#include "infrastructure/vector/vector_index_constants.h"

#include <QCoro/QCoroFuture>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace kavren {

using Format = VectorIndexFileFormat;

namespace {

// A write may accept only part of the data, so the rest is offered again. A result of 0 counts as
// failure too, or the loop could turn forever without progress.
bool writeAll(QFile* file, const char* data, qint64 size)
{
    qint64 total = 0;
    while (total < size) {
        const qint64 written = file->write(data + total, size - total);
        if (written <= 0)
            return false;
        total += written;
    }
    return true;
}

// Empty on success, else why it failed.
QString copyOver(const QString& source, const QString& target)
{
    QFile in(source);
    QFile out(target);
    if (!in.open(QIODevice::ReadOnly))
        return in.errorString();
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return out.errorString();
    std::vector<char> chunk(1 << 20);
    for (;;) {
        const qint64 got = in.read(chunk.data(), qint64(chunk.size()));
        if (got < 0)
            return in.errorString();
        if (got == 0)
            break;
        if (!writeAll(&out, chunk.data(), got))
            return out.errorString();
    }
    // This QFile is buffered, so a full disk may show only when the last bytes are flushed; left
    // to the destructor, that error would be lost.
    if (!out.flush())
        return out.errorString();
    return {};
}

// Empty on success, else why it failed.
QString replaceFile(DurableFileOperations& files, const QString& source, const QString& target)
{
    // On the copying path the source is removed only after the target has been synced. If the copy
    // or the sync fails, the function returns earlier and the source is still there.
    if (!files.renameOver(source, target)) {
        QString error = copyOver(source, target);
        if (error.isEmpty())
            error = files.syncFile(target);
        if (!error.isEmpty())
            return error;
        QFile::remove(source);
    }
    return files.syncFolder(QFileInfo(target).absolutePath());
}

} // namespace

VectorIndexFileWriter::VectorIndexFileWriter(QString path, std::size_t dimension,
                                             std::shared_ptr<DurableFileOperations> files)
    : path_(std::move(path)), dimension_(dimension), files_(std::move(files))
{
}

VectorIndexFileWriter::~VectorIndexFileWriter() = default;

QCoro::Task<> VectorIndexFileWriter::writeBytes(const char* data, qint64 size)
{
    const bool written = co_await QtConcurrent::run(writeAll, file_.get(), data, size);
    if (!written)
        throw StorageFailure(QStringLiteral("Could not write %1: %2").arg(path_, file_->errorString()));
}

QCoro::Task<> VectorIndexFileWriter::writeHead(std::size_t count, const std::vector<float>& centroids)
{
    file_ = std::make_unique<QFile>(path_);
    if (!file_->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw StorageFailure(QStringLiteral("Could not open %1 for writing: %2").arg(path_, file_->errorString()));
    std::vector<char> head(Format::headerSize + centroids.size() * sizeof(float));
    // The count is fixed here, before any record is written, so the caller must append that many:
    // the reader refuses a file holding fewer. The values follow the declaration order of Header.
    Format::encodeHeader({Format::magic, Format::version, quint32(dimension_), quint32(count),
                          quint32(vector_index::numClusters)},
                         head.data());
    Format::encodeFloats(centroids.data(), centroids.size(), head.data() + Format::headerSize);
    co_await writeBytes(head.data(), qint64(head.size()));
    buffer_.resize(std::min(count, Format::recordsPerChunk) * Format::recordSize(dimension_));
}

bool VectorIndexFileWriter::append(qint64 photoId, qint32 cluster, const float* values)
{
    const std::size_t size = Format::recordSize(dimension_);
    Format::encodeRecord(photoId, cluster, values, dimension_, buffer_.data() + buffered_ * size);
    ++buffered_;
    // The buffer holds the smaller of count and 1,000 records. With a count of 2,500 this is true
    // at records 1,000 and 2,000, and the last 500 wait for finish. After true, writeBuffered must
    // complete before the next append, which would otherwise write past the end.
    return buffered_ * size == buffer_.size();
}

QCoro::Task<> VectorIndexFileWriter::writeBuffered()
{
    if (buffered_ == 0)
        co_return;
    co_await writeBytes(buffer_.data(), qint64(buffered_ * Format::recordSize(dimension_)));
    // Reset only once the worker has finished with the buffer; an append during the await would go
    // unwritten or change bytes being read.
    buffered_ = 0;
}

QCoro::Task<> VectorIndexFileWriter::finish()
{
    co_await writeBuffered();
    const bool flushed = co_await QtConcurrent::run([file = file_.get()] { return file->flush(); });
    if (!flushed)
        throw StorageFailure(QStringLiteral("Could not write %1: %2").arg(path_, file_->errorString()));
    // Closed before the sync, which opens its own way to the file by path.
    file_->close();
    auto sync = runOnWorker([files = files_, path = path_] { return files->syncFile(path); });
    const QString error = co_await std::move(sync);
    if (!error.isEmpty())
        throw StorageFailure(QStringLiteral("Could not sync %1 to the disk: %2").arg(path_, error));
}

QCoro::Task<> VectorIndexFileWriter::replace(QString target)
{
    auto replacing = runOnWorker(
        [files = files_, source = path_, target] { return replaceFile(*files, source, target); });
    const QString error = co_await std::move(replacing);
    if (!error.isEmpty())
        throw StorageFailure(QStringLiteral("Could not replace %1: %2").arg(target, error));
}

} // namespace kavren
