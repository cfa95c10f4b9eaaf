#include "domain/entities/photo.h"

#include "core/utils/time_conversion.h"

namespace kavren {

namespace {

template <typename T>
std::optional<T> optionalValue(const QVariantMap& row, const QString& column)
{
    const QVariant value = row.value(column);
    if (value.isNull())
        return std::nullopt;
    return value.value<T>();
}

std::optional<QDateTime> optionalTime(const QVariantMap& row, const QString& column)
{
    const auto millis = optionalValue<qint64>(row, column);
    return millis ? std::optional(fromEpochMillis(*millis)) : std::nullopt;
}

template <typename T>
QVariant nullable(const std::optional<T>& value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

QVariant nullableTime(const std::optional<QDateTime>& time)
{
    return time ? QVariant::fromValue(toEpochMillis(*time)) : QVariant();
}

} // namespace

Photo Photo::fromMap(const QVariantMap& row)
{
    Photo photo;
    photo.id = optionalValue<qint64>(row, QStringLiteral("id"));
    photo.rootId = row.value(QStringLiteral("root_id")).toLongLong();
    photo.filePath = row.value(QStringLiteral("file_path")).toString();
    photo.fileName = row.value(QStringLiteral("file_name")).toString();
    photo.extension = row.value(QStringLiteral("extension")).toString();
    photo.fileSize = optionalValue<qint64>(row, QStringLiteral("file_size"));
    photo.modifiedAt = optionalTime(row, QStringLiteral("modified_at"));
    photo.width = optionalValue<int>(row, QStringLiteral("width"));
    photo.height = optionalValue<int>(row, QStringLiteral("height"));
    photo.fileHash = optionalValue<QString>(row, QStringLiteral("file_hash"));
    photo.perceptualHash = optionalValue<QString>(row, QStringLiteral("perceptual_hash"));
    photo.thumbnailPath = optionalValue<QString>(row, QStringLiteral("thumbnail_path"));
    photo.embeddingKey = optionalValue<QString>(row, QStringLiteral("embedding_key"));
    photo.status = photoStatusFromString(row.value(QStringLiteral("status")).toString());
    photo.errorMessage = optionalValue<QString>(row, QStringLiteral("error_message"));
    photo.indexedAt = optionalTime(row, QStringLiteral("indexed_at"));
    photo.createdAt = fromEpochMillis(row.value(QStringLiteral("created_at")).toLongLong());
    photo.updatedAt = fromEpochMillis(row.value(QStringLiteral("updated_at")).toLongLong());
    return photo;
}

QVariantMap Photo::toMap() const
{
    QVariantMap row{
        {QStringLiteral("root_id"), rootId},
        {QStringLiteral("file_path"), filePath},
        {QStringLiteral("file_name"), fileName},
        {QStringLiteral("extension"), extension},
        {QStringLiteral("file_size"), nullable(fileSize)},
        {QStringLiteral("modified_at"), nullableTime(modifiedAt)},
        {QStringLiteral("width"), nullable(width)},
        {QStringLiteral("height"), nullable(height)},
        {QStringLiteral("file_hash"), nullable(fileHash)},
        {QStringLiteral("perceptual_hash"), nullable(perceptualHash)},
        {QStringLiteral("thumbnail_path"), nullable(thumbnailPath)},
        {QStringLiteral("embedding_key"), nullable(embeddingKey)},
        {QStringLiteral("status"), toDbString(status)},
        {QStringLiteral("error_message"), nullable(errorMessage)},
        {QStringLiteral("indexed_at"), nullableTime(indexedAt)},
        {QStringLiteral("created_at"), toEpochMillis(createdAt)},
        {QStringLiteral("updated_at"), toEpochMillis(updatedAt)},
    };
    if (id)
        row.insert(QStringLiteral("id"), *id);
    return row;
}

} // namespace kavren
