#pragma once

#include "infrastructure/vector/vector_index_file_format.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QString>

#include <memory>
#include <vector>

namespace kavren {

// Reads a vector index file: the header and centroids, then the records, always a chunk of at
// most 1,000 at a time through one reused buffer. A worker thread reads the chunks and copies
// their vectors straight to where the caller wants them, so the caller may file one run of
// records while the next is being read. The file is only ever read. Every damage found raises a
// StorageFailure naming it.
class VectorIndexFileReader {
public:
    explicit VectorIndexFileReader(QString path);
    ~VectorIndexFileReader();
    VectorIndexFileReader(const VectorIndexFileReader&) = delete;
    VectorIndexFileReader& operator=(const VectorIndexFileReader&) = delete;

    // Opens the file and reads the header and centroids. Besides a wrong magic or version, it
    // refuses a cluster count other than 128 and a file too short for what its header promises,
    // before allocating anything of the promised size.
    QCoro::Task<> readHead();
    std::size_t dimension() const { return header_.dimension; }
    std::size_t count() const { return header_.count; }
    const std::vector<float>& centroids() const { return centroids_; }

    // Where a run of records goes: one id and one cluster per record, the vectors one after
    // another. All three must stay valid until the run has been read.
    struct RecordTarget {
        float* vectors;
        qint64* photoIds;
        qint32* clusters;
    };
    // Records not yet asked for by readRecords.
    std::size_t unrequested() const { return header_.count - recordsRequested_; }
    // Reads the next `records` records into the target, chunk by chunk, in one trip to a worker
    // thread; fails if the file ends before all of them. Only one run may be on its way at a
    // time, since all go through the one buffer.
    QCoro::Task<> readRecords(std::size_t records, RecordTarget target);

private:
    // Reads up to size bytes; fewer only at the end of the file.
    QCoro::Task<qint64> readBytes(char* data, qint64 size);

    QString path_;
    // Handed to one worker at a time, while this reader's owner awaits it.
    std::unique_ptr<QFile> file_;
    VectorIndexFileFormat::Header header_;
    std::vector<float> centroids_;
    std::unique_ptr<char[]> buffer_; // room for one chunk
    std::size_t recordSize_ = 0;
    std::size_t recordsRequested_ = 0;
};

} // namespace kavren
