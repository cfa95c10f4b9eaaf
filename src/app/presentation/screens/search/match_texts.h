#pragma once

#include <QString>
#include <QtGlobal>

namespace kavren::matchtexts {

// Texts the results and the detail dialog show for a match.

// 100 × confidence with exactly one decimal: 0.9134 gives "91.3".
QString percent(double confidence);
// "Found in 842 ms" below a second (milliseconds truncated), "Found in 1.2s" from a second on.
QString foundIn(double milliseconds);
// The card's badge: "Best Match (90.5%)" from 0.9 on, otherwise only "87.0%".
QString cardBadge(double confidence);
// The dialog's badge: "Best Match (…%)" from 0.85 on, otherwise "Strong Match (…%)".
QString dialogBadge(double confidence);
// "412 matching points" (one: "1 matching point").
QString matchingPoints(int points);
// What verification says of the match: "Exact original · 412 matching points".
QString exactOriginal(int points);
// ... when a photo beside it scores a higher percentage: "Exact original · chosen by matching points (412)".
QString chosenByPoints(int points);
// Why a photo that scores as high as a match needs is none: "Not a match: only 13 matching points".
QString notAMatch(int points);
// "4000 × 3000 px".
QString dimensions(int width, int height);
// Bytes in mebibytes with two decimals: 5242880 gives "5.00 MB".
QString megabytes(qint64 bytes);

constexpr double kCardBestFrom = 0.9;
constexpr double kDialogBestFrom = 0.85;

} // namespace kavren::matchtexts
