#pragma once

#include <QNetworkReply>
#include <QString>

namespace kavren::ModelDownloadMessages {

// Why a download failed, in words a studio understands, with what to do about it.
QString forHttpStatus(int status, const QString& host);
QString forNetworkError(QNetworkReply::NetworkError error, const QString& host, const QString& detail);
QString forTimeout(int seconds);
QString forFullDisk(qint64 needed, qint64 available, const QString& folder);
QString forWrongSize(qint64 expected, qint64 received);
QString forWrongChecksum(const QString& expected, const QString& actual);
QString forFailedCheck(const QString& finding);

// Sizes as people read them: "352 MB".
QString megabytes(qint64 bytes);

} // namespace kavren::ModelDownloadMessages
