/*
 * Checks the content hash of files and the test for an unchanged file. Files up to 262'144 bytes
 * are hashed whole with SHA-256; larger ones by a sample of their first and last 65'536 bytes and
 * their length. The helpers write files with known bytes and compute the expected digest
 * separately, while hashOf waits for the hashing task.
 */
#include "core/errors/exceptions.h"
#include "infrastructure/scanner/file_identity.h"
#include "support/raised_by.h"
#include "support/wait_for.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace kavren;

namespace {

QByteArray patterned(qint64 length, char seed = 0)
{
    // 31 and 251 share no factor, so the bytes pass through 251 different values before repeating.
    // A head or tail taken at a slightly wrong offset therefore gives other bytes; the seed shifts
    // the whole pattern.
    QByteArray bytes(length, Qt::Uninitialized);
    for (qint64 i = 0; i < length; ++i)
        bytes[i] = static_cast<char>((i * 31 + seed) % 251);
    return bytes;
}

QString write(const QTemporaryDir& dir, const QString& name, const QByteArray& content)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path;
}

QString sha256(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QString hashOf(const QString& path) { return test::waitFor(FileIdentity::computeFileHash(path)); }

} // namespace

TEST(FileIdentity, HashesSmallFilesWholeAndLargeOnesByHeadTailAndLength)
{
    QTemporaryDir dir;
    // A fixed digest ties the result to plain SHA-256 without relying on the sha256 helper.
    EXPECT_EQ(hashOf(write(dir, "abc.jpg", "abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

    // The largest size still hashed whole; one byte more switches to the sample.
    const QByteArray limit = patterned(262'144);
    EXPECT_EQ(hashOf(write(dir, "limit.jpg", limit)), sha256(limit));

    const QByteArray over = patterned(262'145);
    char length[8];
    qToBigEndian<qint64>(262'145, length);
    // The length goes last as eight big-endian bytes, 00 00 00 00 00 04 00 01 for 262'145, so the
    // sample has 65'536 + 65'536 + 8 = 131'080 bytes.
    const QByteArray sample = over.left(65'536) + over.right(65'536) + QByteArray(length, 8);
    ASSERT_EQ(sample.size(), 131'080);
    EXPECT_EQ(hashOf(write(dir, "over.jpg", over)), sha256(sample));
    // Shows that the check above could not have passed by hashing the whole file.
    EXPECT_NE(sha256(sample), sha256(over));
}

TEST(FileIdentity, LargeFilesDifferingOnlyInTheMiddleShareAHash)
{
    QTemporaryDir dir;
    const QByteArray original = patterned(1'000'000, 7);
    QByteArray middleChanged = original;
    // Byte 500'000 lies outside both the head, 0 to 65'535, and the tail, which starts at 934'464.
    middleChanged[500'000] = static_cast<char>(middleChanged[500'000] + 1);

    const QString hash = hashOf(write(dir, "a.tif", original));
    EXPECT_EQ(hash.size(), 64);
    EXPECT_EQ(hashOf(write(dir, "b.tif", middleChanged)), hash);
    // One appended byte changes the tail as well as the length.
    EXPECT_NE(hashOf(write(dir, "c.tif", original + 'x')), hash);
    EXPECT_NE(hashOf(write(dir, "d.tif", patterned(1'000'000, 8))), hash);
}

TEST(FileIdentity, MissingFileHashesEmptyAndUnreadableOneRaises)
{
    QTemporaryDir dir;
    EXPECT_EQ(hashOf(dir.filePath("gone.jpg")), QString());
    // A folder exists but cannot be read as a file; the worker's own error reaches the caller.
    const auto failure = kavren::test::raisedBy<GeneralException>(FileIdentity::computeFileHash(dir.path()));
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->message().startsWith("Cannot read " + dir.path())) << failure->message().toStdString();
}

TEST(FileIdentity, UnchangedNeedsBothStoredValuesEqualSizeAndAtMostOneWholeSecond)
{
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);
    struct Case {
        const char* name;
        qint64 storedOffsetMs;
        std::optional<qint64> storedSize;
        bool storedTime;
        bool unchanged;
    };
    // The time difference counts in whole seconds with the rest cut off, in either direction: 1900
    // ms counts as 1 and passes, 2000 ms counts as 2 and does not. A missing stored value means
    // changed, even when the other one matches.
    const Case cases[] = {
        {"1.9 s older", -1900, 100, true, true},
        {"2.0 s older", -2000, 100, true, false},
        {"1.9 s newer", 1900, 100, true, true},
        {"2.0 s newer", 2000, 100, true, false},
        {"same time, one byte more", 0, 101, true, false},
        {"no stored size", 0, std::nullopt, true, false},
        {"no stored time", 0, 100, false, false},
    };
    for (const Case& c : cases) {
        const auto stored = c.storedTime ? std::optional(now.addMSecs(c.storedOffsetMs)) : std::nullopt;
        EXPECT_EQ(FileIdentity::isUnchanged(now, 100, stored, c.storedSize), c.unchanged) << c.name;
    }
}
