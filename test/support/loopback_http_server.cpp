#include "support/loopback_http_server.h"

#include <QTcpSocket>
#include <QTimer>

namespace kavren::test {

LoopbackHttpServer::LoopbackHttpServer(QByteArray body, QObject* parent) : QTcpServer(parent), body_(std::move(body))
{
    listen(QHostAddress::LocalHost);
    connect(this, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QUrl LoopbackHttpServer::url(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path));
}

void LoopbackHttpServer::serve(QTcpSocket* socket)
{
    // Requests arrive in pieces; the head is complete at the empty line.
    const QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    socket->setProperty("request", request);
    if (!request.contains("\r\n\r\n"))
        return;
    socket->setProperty("request", QByteArray());
    QByteArray range;
    for (const QByteArray& line : request.split('\n')) {
        if (line.toLower().startsWith("range:"))
            range = line.mid(6).trimmed();
    }
    ranges_ << QString::fromLatin1(range);
    if (silent_)
        return;
    if (status_ != 0) {
        const QByteArray text = "refused\n";
        socket->write("HTTP/1.1 " + QByteArray::number(status_) + " Refused\r\nContent-Type: text/plain\r\n"
                      "Content-Length: " + QByteArray::number(text.size()) + "\r\nConnection: close\r\n\r\n" + text);
        socket->disconnectFromHost();
        return;
    }
    qint64 from = 0;
    if (!ignoreRanges_ && range.startsWith("bytes="))
        from = range.mid(6, range.indexOf('-') - 6).toLongLong();
    if (from >= body_.size() && from > 0) {
        socket->write("HTTP/1.1 416 Range Not Satisfiable\r\nContent-Range: bytes */" + QByteArray::number(body_.size()) +
                      "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
        return;
    }
    const QByteArray part = body_.mid(from);
    QByteArray head = from > 0 ? "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + QByteArray::number(from) + '-' +
                                     QByteArray::number(body_.size() - 1) + '/' + QByteArray::number(body_.size()) + "\r\n"
                               : QByteArray("HTTP/1.1 200 OK\r\n");
    head += "Content-Type: application/octet-stream\r\nContent-Length: " + QByteArray::number(part.size()) +
            "\r\nConnection: close\r\n\r\n";
    socket->write(head);
    if (cutAfter_ >= 0) {
        socket->write(part.left(cutAfter_));
        cutAfter_ = -1;
        // Closed a moment later, once the client has taken what was sent, as a dropped line does.
        QTimer::singleShot(200, socket, [socket] { socket->abort(); });
        return;
    }
    socket->write(part);
    socket->disconnectFromHost();
}

} // namespace kavren::test
