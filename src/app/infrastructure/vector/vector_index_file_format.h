#pragma once

#include <QtGlobal>

#include <cstddef>

namespace kavren {

// The byte layout of the vector index file, all numbers little-endian:
//   header (20 bytes): magic "IVFP", version, dimension, count, clusters (unsigned 32-bit each);
//   centroids: clusters × dimension floats, centroid by centroid;
//   count records of 16 + dimension × 4 bytes: photo id (signed 64-bit), cluster (signed
//   32-bit), 4 reserved bytes written as 0, then the vector's floats.
class VectorIndexFileFormat {
public:
    static constexpr quint32 magic = 0x50465649;
    static constexpr quint32 version = 1;
    static constexpr std::size_t headerSize = 20;
    static constexpr std::size_t recordHeaderSize = 16;
    // Records go to and from the disk a chunk at a time: about 2 MB at 512 values.
    static constexpr std::size_t recordsPerChunk = 1000;

    struct Header {
        quint32 magic = 0;
        quint32 version = 0;
        quint32 dimension = 0;
        quint32 count = 0;
        quint32 clusters = 0;
    };

    static std::size_t recordSize(std::size_t dimension) { return recordHeaderSize + dimension * sizeof(float); }

    static void encodeHeader(const Header& header, char* out);
    static Header decodeHeader(const char* in);

    static void encodeFloats(const float* values, std::size_t count, char* out);
    static void decodeFloats(const char* in, std::size_t count, float* values);

    static void encodeRecord(qint64 photoId, qint32 cluster, const float* values, std::size_t dimension, char* out);
    static qint64 recordPhotoId(const char* record);
    static qint32 recordCluster(const char* record);
    static const char* recordValues(const char* record) { return record + recordHeaderSize; }
};

} // namespace kavren
