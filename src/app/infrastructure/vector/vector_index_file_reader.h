#pragma once

#include "infrastructure/vector/vector_index_file_format.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QString>

#include <memory>
#include <vector>

namespace kavren {

// Reads a vector index file: the header and centroids, then the records a chunk at a time
// through one reused buffer. The disk is read on a worker thread while the caller awaits; the
// file is only ever read. Every damage found raises a StorageFailure naming it.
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
    std::size_t remaining() const { return header_.count - recordsRead_; }
    std::vector<float> takeCentroids() { return std::move(centroids_); }

    // Reads the next min(remaining, 1,000) records and returns how many; fails if the file ends
    // before all of them.
    QCoro::Task<std::size_t> readChunk();
    qint64 photoIdAt(std::size_t index) const;
    qint32 clusterAt(std::size_t index) const;
    void copyValuesAt(std::size_t index, float* out) const;

private:
    // Reads up to size bytes; fewer only at the end of the file.
    QCoro::Task<qint64> readBytes(char* data, qint64 size);
    const char* record(std::size_t index) const { return buffer_.data() + index * recordSize_; }

    QString path_;
    // Handed to one worker at a time, while this reader's owner awaits it.
    std::unique_ptr<QFile> file_;
    VectorIndexFileFormat::Header header_;
    std::vector<float> centroids_;
    std::vector<char> buffer_;
    std::size_t recordSize_ = 0;
    std::size_t recordsRead_ = 0;
};

} // namespace kavren
