#include "domain/entities/photo_status.h"

#include <array>

namespace kavren {

namespace {
constexpr std::array kAllStatuses{PhotoStatus::discovered, PhotoStatus::queued, PhotoStatus::processing,
                                  PhotoStatus::indexed,    PhotoStatus::failed, PhotoStatus::deleted,
                                  PhotoStatus::temporarilyUnavailable};
}

QString photoStatusName(PhotoStatus status)
{
    switch (status) {
    case PhotoStatus::discovered: return QStringLiteral("discovered");
    case PhotoStatus::queued: return QStringLiteral("queued");
    case PhotoStatus::processing: return QStringLiteral("processing");
    case PhotoStatus::indexed: return QStringLiteral("indexed");
    case PhotoStatus::failed: return QStringLiteral("failed");
    case PhotoStatus::deleted: return QStringLiteral("deleted");
    case PhotoStatus::temporarilyUnavailable: return QStringLiteral("temporarilyUnavailable");
    }
    return QStringLiteral("discovered");
}

QString toDbString(PhotoStatus status)
{
    if (status == PhotoStatus::temporarilyUnavailable)
        return QStringLiteral("TEMPORARILY_UNAVAILABLE");
    return photoStatusName(status).toUpper();
}

QString toString(PhotoStatus status)
{
    return QStringLiteral("PhotoStatus.") + photoStatusName(status);
}

PhotoStatus photoStatusFromString(const QString& text)
{
    const QString lower = text.toLower();
    const QString compact = QString(lower).remove(QLatin1Char('_'));
    for (PhotoStatus status : kAllStatuses) {
        const QString name = photoStatusName(status).toLower();
        if (name == compact || name == lower)
            return status;
    }
    return PhotoStatus::discovered;
}

} // namespace kavren
