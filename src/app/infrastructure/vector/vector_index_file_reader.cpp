/*
 * Loads an index file in two stages. readHead must finish first: it opens the file, checks the
 * header against the file's real length, and sets up the dimension and chunk buffer that
 * readRecords relies on. Blocking reads run on the thread pool and report through a plain byte or
 * record count, which the coroutine turns into an exception after the await. The file position
 * carries over from call to call, so records arrive strictly in file order.
 */
#include "infrastructure/vector/vector_index_file_reader.h"

#include "core/errors/app_failure.h"
#include "infrastructure/vector/vector_index_constants.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace kavren {

using Format = VectorIndexFileFormat;

namespace {

[[noreturn]] void corrupt(const QString& reason)
{
    throw StorageFailure(QStringLiteral("Corrupt vector index file: %1").arg(reason));
}

// One read may deliver less than was asked for, so this repeats until size is reached or a read
// yields 0. A total below size therefore means the end of the file, and −1 an error.
qint64 readUpTo(QFile* file, char* data, qint64 size)
{
    qint64 total = 0;
    while (total < size) {
        const qint64 got = file->read(data + total, size - total);
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        total += got;
    }
    return total;
}

// Worker side of readRecords: reads the records a chunk at a time through the buffer and takes
// them apart. Yields how many whole records it read, or −1 after a read error.
qint64 readChunks(QFile* file, char* buffer, std::size_t records, std::size_t dimension,
                  VectorIndexFileReader::RecordTarget target)
{
    const std::size_t recordSize = Format::recordSize(dimension);
    std::size_t done = 0;
    while (done < records) {
        const std::size_t wanted = std::min(records - done, Format::recordsPerChunk);
        const qint64 got = readUpTo(file, buffer, qint64(wanted * recordSize));
        if (got < 0)
            return -1;
        // Integer division drops a record cut off in the middle: 2,000,000 bytes at 2,064 each
        // give 968 whole records.
        const std::size_t whole = std::size_t(got) / recordSize;
        for (std::size_t r = 0; r < whole; ++r, ++done) {
            const char* record = buffer + r * recordSize;
            // done runs on across chunks while r restarts with each, so the first record of the
            // second chunk goes to index 1,000 of the target, not back to 0.
            target.photoIds[done] = Format::recordPhotoId(record);
            target.clusters[done] = Format::recordCluster(record);
            Format::decodeFloats(Format::recordValues(record), dimension, target.vectors + done * dimension);
        }
        if (whole < wanted)
            break; // the file ends early; reading never waits for data that cannot come
    }
    return qint64(done);
}

} // namespace

VectorIndexFileReader::VectorIndexFileReader(QString path) : path_(std::move(path)) {}

VectorIndexFileReader::~VectorIndexFileReader() = default;

QCoro::Task<qint64> VectorIndexFileReader::readBytes(char* data, qint64 size)
{
    const qint64 got = co_await QtConcurrent::run(readUpTo, file_.get(), data, size);
    if (got < 0)
        throw StorageFailure(QStringLiteral("Could not read %1: %2").arg(path_, file_->errorString()));
    co_return got;
}

QCoro::Task<> VectorIndexFileReader::readHead()
{
    file_ = std::make_unique<QFile>(path_);
    if (!file_->open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw StorageFailure(QStringLiteral("Could not open %1: %2").arg(path_, file_->errorString()));
    const qint64 fileSize = file_->size();

    // Part of the coroutine's frame, so the worker's pointer to it stays valid across the await.
    char head[Format::headerSize];
    const qint64 got = co_await readBytes(head, sizeof head);
    // Judge what is there before complaining that the rest is missing.
    std::fill(head + std::max<qint64>(got, 0), head + sizeof head, '\0');
    header_ = Format::decodeHeader(head);
    if (got < 4 || header_.magic != Format::magic)
        throw StorageFailure(QStringLiteral("Corrupt vector index file: Invalid magic header."));
    // The version occupies bytes 4 to 7, hence the limit of 8: a file of 6 bytes with the right
    // magic is refused here, not as a cut header.
    if (got < 8 || header_.version != Format::version)
        throw StorageFailure(QStringLiteral("Unsupported vector index version: %1").arg(header_.version));
    if (got < qint64(sizeof head))
        corrupt(QStringLiteral("the header is cut short."));
    if (header_.clusters != quint32(vector_index::numClusters))
        corrupt(QStringLiteral("%1 clusters instead of %2.").arg(header_.clusters).arg(vector_index::numClusters));

    // 64-bit arithmetic: a dimension and count of up to 2^32 − 1 cannot overflow it.
    const quint64 centroidValues = quint64(header_.clusters) * header_.dimension;
    // A whole header has been read by now, so for a file that is not changing this unsigned
    // subtraction does not wrap.
    const quint64 available = quint64(fileSize) - Format::headerSize;
    if (centroidValues * sizeof(float) > available)
        corrupt(QStringLiteral("the centroids are cut short."));
    recordSize_ = Format::recordSize(header_.dimension);
    // With 512 values the centroids take 262,144 bytes. If 10,000,000 bytes follow the header,
    // 9,737,856 remain, enough for 4,717 whole records; a larger count is refused, while surplus
    // bytes are accepted.
    const quint64 roomForRecords = (available - centroidValues * sizeof(float)) / recordSize_;
    if (header_.count > roomForRecords)
        corrupt(QStringLiteral("%1 records promised, %2 present.").arg(header_.count).arg(roomForRecords));

    std::vector<char> centroidBytes(centroidValues * sizeof(float));
    const qint64 centroidBytesRead = co_await readBytes(centroidBytes.data(), qint64(centroidBytes.size()));
    // The earlier check used the length seen at opening; this one catches a file that has become
    // shorter since.
    if (centroidBytesRead < qint64(centroidBytes.size()))
        corrupt(QStringLiteral("the centroids are cut short."));
    centroids_.resize(centroidValues);
    Format::decodeFloats(centroidBytes.data(), centroidValues, centroids_.data());
    buffer_ = std::make_unique_for_overwrite<char[]>(std::min<std::size_t>(header_.count, Format::recordsPerChunk)
                                                     * recordSize_);
}

// The caller must keep records within unrequested(), because the buffer is no larger than the
// file's count requires.
QCoro::Task<> VectorIndexFileReader::readRecords(std::size_t records, RecordTarget target)
{
    // Counted before the await, so unrequested() already leaves out a run still on its way. The
    // old value serves the error message: a run starting at 3,000 that yields 120 records reports
    // 3,120 present.
    const std::size_t first = recordsRequested_;
    recordsRequested_ += records;
    const qint64 got = co_await QtConcurrent::run(readChunks, file_.get(), buffer_.get(), records,
                                                  std::size_t(header_.dimension), target);
    if (got < 0)
        throw StorageFailure(QStringLiteral("Could not read %1: %2").arg(path_, file_->errorString()));
    if (std::size_t(got) < records)
        corrupt(QStringLiteral("%1 records promised, %2 present.").arg(header_.count).arg(first + std::size_t(got)));
}

} // namespace kavren
