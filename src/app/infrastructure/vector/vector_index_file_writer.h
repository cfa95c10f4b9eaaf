#pragma once

#include "infrastructure/vector/vector_index_file_format.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QString>

#include <memory>
#include <vector>

namespace kavren {

class DurableFileOperations;

// Writes a vector index file: header and centroids, then the records through one buffer of
// 1,000 records that goes to the disk each time it is full. The disk is written on a worker
// thread while the caller awaits. Failures raise a StorageFailure; the file is closed either way.
class VectorIndexFileWriter {
public:
    VectorIndexFileWriter(QString path, std::size_t dimension, std::shared_ptr<DurableFileOperations> files);
    ~VectorIndexFileWriter();
    VectorIndexFileWriter(const VectorIndexFileWriter&) = delete;
    VectorIndexFileWriter& operator=(const VectorIndexFileWriter&) = delete;

    // Opens the file, truncating it, and writes the header and the centroids.
    QCoro::Task<> writeHead(std::size_t count, const std::vector<float>& centroids);
    // Puts a record in the buffer; true when the buffer is full and must be written.
    bool append(qint64 photoId, qint32 cluster, const float* values);
    QCoro::Task<> writeBuffered();
    // Writes what is left in the buffer, closes the file and forces it onto the disk.
    QCoro::Task<> finish();

    // Puts the finished file in place of the target with one atomic rename, then forces the
    // folder onto the disk, so that a crash at any moment leaves the old or the new target whole.
    // Only when the file system refuses the rename is the target overwritten with a copy (and
    // this file deleted; a failure of that deletion is ignored).
    QCoro::Task<> replace(QString target);

private:
    QCoro::Task<> writeBytes(const char* data, qint64 size);

    QString path_;
    std::size_t dimension_;
    // Stateless, so the workers that write the disk may use it.
    std::shared_ptr<DurableFileOperations> files_;
    // Handed to one worker at a time, while this writer's owner awaits it.
    std::unique_ptr<QFile> file_;
    std::vector<char> buffer_;
    std::size_t buffered_ = 0;
};

} // namespace kavren
