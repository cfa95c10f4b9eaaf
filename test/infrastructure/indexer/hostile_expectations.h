#pragma once

#include "domain/entities/photo.h"
#include "infrastructure/image/image_codec.h"
#include "infrastructure/repositories/sqlite_photo_repository.h"
#include "support/hostile_corpus.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace kavren::test {

// The row the library must hold for one file of the hostile corpus, found at path: none for an
// empty file (empty files are never discovered), INDEXED with its size, thumbnail and vector for a
// picture, and otherwise FAILED with the message a person is shown.
inline void expectHandled(const HostileFile& file, const QString& path, const std::optional<Photo>& photo,
                          const std::vector<qint64>& vectors)
{
    SCOPED_TRACE(file.name.toStdString());
    if (file.outcome == HostileOutcome::empty) {
        EXPECT_FALSE(photo.has_value());
        return;
    }
    ASSERT_TRUE(photo.has_value());
    const QString stored = SqlitePhotoRepository::normalisePath(path);
    const QString corrupt = QStringLiteral("Exception: Unsupported or corrupt image format: ") + stored;
    const std::string message = photo->errorMessage.value_or(QString()).toStdString();
    switch (file.outcome) {
    case HostileOutcome::indexed:
        EXPECT_EQ(photo->status, PhotoStatus::indexed) << message;
        EXPECT_EQ(QSize(photo->width.value_or(0), photo->height.value_or(0)), file.size);
        EXPECT_GT(QFileInfo(photo->thumbnailPath.value_or(QString())).size(), 0);
        EXPECT_TRUE(photo->embeddingKey.has_value());
        EXPECT_NE(std::find(vectors.begin(), vectors.end(), photo->id.value_or(-1)), vectors.end());
        break;
    case HostileOutcome::corrupt:
        EXPECT_EQ(photo->status, PhotoStatus::failed);
        EXPECT_EQ(message, corrupt.toStdString());
        break;
    case HostileOutcome::tooLarge:
        EXPECT_EQ(photo->status, PhotoStatus::failed);
        EXPECT_EQ(message, QStringLiteral("%1 (image too large to decode: %2 x %3 pixels, over the %4 MB limit)")
                               .arg(corrupt)
                               .arg(file.size.width())
                               .arg(file.size.height())
                               .arg(ImageCodec::allocationLimitMb)
                               .toStdString());
        break;
    case HostileOutcome::empty:
        break;
    }
}

} // namespace kavren::test
