#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace kavren {

struct IndexHealthReport;
struct ModelSource;
struct ReconciliationResult;

// The texts of the storage screen that are worked out from the figures.
namespace HealthTexts {

QString healthValue(const IndexHealthReport& report);   // "100%"
// What the health figure counts: "I of N photos indexed and available", then " · F failed" and
// " · U unavailable" when there are such photos.
QString healthCaption(const IndexHealthReport& report);
QString storageCaption(const IndexHealthReport& report); // "DB: 0 B | Thumbs: 0 B"
QString watcherValue(const IndexHealthReport& report);   // "Active" (watching a folder) / "Idle"
QString watcherCaption(const IndexHealthReport& report); // "N folder(s) monitored[ · M disconnected]"
// 24-hour "HH:mm:ss", or "Never".
QString lastIndexedTime(const std::optional<QDateTime>& at);
// The English (United States) date, "Mar 5, 2024", or "No indexing history".
QString lastIndexedDate(const std::optional<QDateTime>& at);
// "Last check: scanned S files, updated M missing[, U unavailable][, R restored] in Tms", the time in
// whole milliseconds.
QString lastCheckNote(const ReconciliationResult& result);
// The model line: "Loaded" with the fingerprint once known, or why nothing gets indexed.
QString modelHeadline(const ModelSource& source, const std::optional<QString>& fingerprint);
// The loaded model's path, or every place that was looked at, one a line.
QString modelPaths(const ModelSource& source);

} // namespace HealthTexts
} // namespace kavren
