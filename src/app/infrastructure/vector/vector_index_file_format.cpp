/*
 * Converts between host values and their bytes on disk, working only in memory that the caller
 * provides and must make large enough. Encoding and decoding share fixed offsets, so a field that
 * moves in one function must move in its counterpart, and in the size constants the reader and
 * writer use for their buffers.
 */
#include "infrastructure/vector/vector_index_file_format.h"

#include <QSysInfo>
#include <QtEndian>

#include <cstring>

namespace kavren {

namespace {

constexpr bool littleEndianHost = QSysInfo::ByteOrder == QSysInfo::LittleEndian;

} // namespace

void VectorIndexFileFormat::encodeHeader(const Header& header, char* out)
{
    // Each field takes 4 bytes, so the last one ends at 16 + 4 = 20, which has to equal
    // headerSize.
    qToLittleEndian(header.magic, out);
    qToLittleEndian(header.version, out + 4);
    qToLittleEndian(header.dimension, out + 8);
    qToLittleEndian(header.count, out + 12);
    qToLittleEndian(header.clusters, out + 16);
}

VectorIndexFileFormat::Header VectorIndexFileFormat::decodeHeader(const char* in)
{
    return Header{qFromLittleEndian<quint32>(in), qFromLittleEndian<quint32>(in + 4),
                  qFromLittleEndian<quint32>(in + 8), qFromLittleEndian<quint32>(in + 12),
                  qFromLittleEndian<quint32>(in + 16)};
}

void VectorIndexFileFormat::encodeFloats(const float* values, std::size_t count, char* out)
{
    if constexpr (littleEndianHost) {
        std::memcpy(out, values, count * sizeof(float));
    } else {
        // Byte order is swapped on the 32-bit pattern, copied out with memcpy, because a float
        // cannot be swapped as a number.
        for (std::size_t i = 0; i < count; ++i) {
            quint32 bits;
            std::memcpy(&bits, values + i, sizeof bits);
            qToLittleEndian(bits, out + i * sizeof bits);
        }
    }
}

void VectorIndexFileFormat::decodeFloats(const char* in, std::size_t count, float* values)
{
    if constexpr (littleEndianHost) {
        std::memcpy(values, in, count * sizeof(float));
    } else {
        for (std::size_t i = 0; i < count; ++i) {
            const auto bits = qFromLittleEndian<quint32>(in + i * sizeof(quint32));
            std::memcpy(values + i, &bits, sizeof bits);
        }
    }
}

void VectorIndexFileFormat::encodeRecord(qint64 photoId, qint32 cluster, const float* values,
                                         std::size_t dimension, char* out)
{
    qToLittleEndian(photoId, out);
    qToLittleEndian(cluster, out + 8);
    // Fills bytes 12 to 15, so the values begin at recordHeaderSize; with 512 values a record
    // takes 16 + 2,048 = 2,064 bytes.
    qToLittleEndian(qint32{0}, out + 12);
    encodeFloats(values, dimension, out + recordHeaderSize);
}

qint64 VectorIndexFileFormat::recordPhotoId(const char* record)
{
    return qFromLittleEndian<qint64>(record);
}

qint32 VectorIndexFileFormat::recordCluster(const char* record)
{
    return qFromLittleEndian<qint32>(record + 8);
}

} // namespace kavren
