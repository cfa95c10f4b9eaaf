#include "domain/entities/library_root.h"

#include "core/utils/time_conversion.h"

namespace kavren {

LibraryRoot LibraryRoot::fromMap(const QVariantMap& row)
{
    LibraryRoot root;
    const QVariant id = row.value(QStringLiteral("id"));
    if (!id.isNull())
        root.id = id.toLongLong();
    root.path = row.value(QStringLiteral("path")).toString();
    root.enabled = row.value(QStringLiteral("enabled")).toLongLong() == 1;
    root.createdAt = fromEpochMillis(row.value(QStringLiteral("created_at")).toLongLong());
    root.updatedAt = fromEpochMillis(row.value(QStringLiteral("updated_at")).toLongLong());
    return root;
}

LibraryRoot LibraryRoot::copyWith(bool newEnabled, const QDateTime& newUpdatedAt) const
{
    LibraryRoot copy = *this;
    copy.enabled = newEnabled;
    copy.updatedAt = newUpdatedAt;
    return copy;
}

} // namespace kavren
