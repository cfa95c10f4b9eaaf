#include "infrastructure/ai/model_download_messages.h"

#include <QDir>

namespace kavren::ModelDownloadMessages {

namespace {
const QString kOtherWays = QStringLiteral("Set another address under Settings → Model download address, or install a "
                                          "model file you have.");
} // namespace

QString megabytes(qint64 bytes)
{
    constexpr double kMegabyte = 1000.0 * 1000.0;
    return QStringLiteral("%1 MB").arg(qMax<qint64>(1, qRound64(double(bytes) / kMegabyte)));
}

QString forHttpStatus(int status, const QString& host)
{
    if (status == 403 || status == 404 || status == 410)
        return QStringLiteral("The model is no longer at this address (%1 answered HTTP %2). ").arg(host).arg(status) +
               kOtherWays;
    if (status == 429)
        return QStringLiteral("%1 has had too many downloads for now (HTTP 429). Try again later.").arg(host);
    if (status == 401 || status == 407)
        return QStringLiteral("%1 asks for a login (HTTP %2). ").arg(host).arg(status) + kOtherWays;
    if (status >= 500)
        return QStringLiteral("%1 has a fault of its own (HTTP %2). Try again later.").arg(host).arg(status);
    return QStringLiteral("%1 answered HTTP %2 instead of sending the model. ").arg(host).arg(status) + kOtherWays;
}

QString forNetworkError(QNetworkReply::NetworkError error, const QString& host, const QString& detail)
{
    switch (error) {
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
        return QStringLiteral("No connection to %1. Check that this computer is online and its proxy settings, then "
                              "try again. ")
                   .arg(host) +
               kOtherWays;
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("%1 closed the connection before the model was complete. Press Download again to "
                              "continue where it stopped.")
            .arg(host);
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("The certificate of %1 could not be trusted (%2), so nothing was downloaded. Check this "
                              "computer's date and time; a network that inspects secure connections needs its "
                              "certificate installed. ")
                   .arg(host, detail) +
               kOtherWays;
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return QStringLiteral("The network's proxy did not let the download through (%1). Check the proxy settings of "
                              "this computer.")
            .arg(detail);
    default: break;
    }
    return QStringLiteral("The download from %1 failed: %2. Try again. ").arg(host, detail) + kOtherWays;
}

QString forTimeout(int seconds)
{
    const QString span = seconds == 1 ? QStringLiteral("1 second") : QStringLiteral("%1 seconds").arg(seconds);
    return QStringLiteral("The server sent nothing for %1, so the download was stopped. Try again later. ").arg(span) +
           kOtherWays;
}

QString forFullDisk(qint64 needed, qint64 available, const QString& folder)
{
    return QStringLiteral("Not enough free disk space: the model needs %1 and %2 has only %3 free. Free some space, "
                          "then try again.")
        .arg(megabytes(needed), QDir::toNativeSeparators(folder), megabytes(available));
}

QString forWrongSize(qint64 expected, qint64 received)
{
    return QStringLiteral("The downloaded file is incomplete or not the expected model (%1 bytes instead of %2). It "
                          "was deleted; press Download to fetch it again.")
        .arg(received)
        .arg(expected);
}

QString forWrongChecksum(const QString& expected, const QString& actual)
{
    return QStringLiteral("The downloaded file is damaged or not the expected model (its SHA-256 is %1, expected %2). "
                          "It was deleted; press Download to fetch it again.")
        .arg(actual, expected);
}

QString forFailedCheck(const QString& finding)
{
    return QStringLiteral("The downloaded file is not a model Kavren can use (%1). It was deleted. ").arg(finding) +
           kOtherWays;
}

} // namespace kavren::ModelDownloadMessages
