#pragma once

#include <QByteArray>
#include <QFile>
#include <QtEndian>

#include <cstring>
#include <vector>

namespace kavren::test {

// Builds and reads vector index files byte by byte, independently of the code under test.
class IndexFileBytes {
public:
    IndexFileBytes& u32(quint32 v) { return put(v); }
    IndexFileBytes& i32(qint32 v) { return put(v); }
    IndexFileBytes& i64(qint64 v) { return put(v); }
    IndexFileBytes& floats(const std::vector<float>& values)
    {
        for (float f : values) {
            quint32 bits;
            std::memcpy(&bits, &f, 4);
            put(bits);
        }
        return *this;
    }
    IndexFileBytes& header(quint32 magic, quint32 version, quint32 dimension, quint32 count, quint32 clusters)
    {
        return u32(magic).u32(version).u32(dimension).u32(count).u32(clusters);
    }
    IndexFileBytes& record(qint64 id, qint32 cluster, const std::vector<float>& values)
    {
        return i64(id).i32(cluster).i32(0).floats(values);
    }
    const QByteArray& bytes() const { return bytes_; }

    static quint32 u32At(const QByteArray& b, qsizetype at) { return qFromLittleEndian<quint32>(b.constData() + at); }
    static qint32 i32At(const QByteArray& b, qsizetype at) { return qFromLittleEndian<qint32>(b.constData() + at); }
    static qint64 i64At(const QByteArray& b, qsizetype at) { return qFromLittleEndian<qint64>(b.constData() + at); }
    static std::vector<float> floatsAt(const QByteArray& b, qsizetype at, std::size_t n)
    {
        std::vector<float> out(n);
        for (std::size_t i = 0; i < n; ++i) {
            const quint32 bits = qFromLittleEndian<quint32>(b.constData() + at + qsizetype(i) * 4);
            std::memcpy(&out[i], &bits, 4);
        }
        return out;
    }

private:
    template <typename T>
    IndexFileBytes& put(T value)
    {
        char le[sizeof(T)];
        qToLittleEndian(value, le);
        bytes_.append(le, sizeof(T));
        return *this;
    }

    QByteArray bytes_;
};

inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

inline void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}

} // namespace kavren::test
