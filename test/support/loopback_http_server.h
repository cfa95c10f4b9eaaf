#pragma once

#include <QByteArray>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

namespace kavren::test {

// A small HTTP/1.1 server on 127.0.0.1 that serves one file at every path, honours "Range: bytes=N-"
// and can misbehave on purpose: answer with an error status, close the connection part-way, or never
// answer at all.
class LoopbackHttpServer : public QTcpServer {
    Q_OBJECT
public:
    explicit LoopbackHttpServer(QByteArray body, QObject* parent = nullptr);

    QUrl url(const QString& path = QStringLiteral("/model.onnx")) const;

    void setBody(QByteArray body) { body_ = std::move(body); }
    // Every request is answered with this status and a short text instead of the file.
    void setStatus(int status) { status_ = status; }
    // The next answer stops after this many bytes of the file and closes the connection.
    void cutNextAfter(qint64 bytes) { cutAfter_ = bytes; }
    // Requests are read and never answered.
    void setSilent(bool silent) { silent_ = silent; }
    // Ranges are ignored: every answer is the whole file with status 200.
    void setIgnoreRanges(bool ignore) { ignoreRanges_ = ignore; }

    // The Range header of each request so far ("" for none).
    const QStringList& ranges() const { return ranges_; }

private:
    void serve(QTcpSocket* socket);

    QByteArray body_;
    int status_ = 0;
    qint64 cutAfter_ = -1;
    bool silent_ = false;
    bool ignoreRanges_ = false;
    QStringList ranges_;
};

} // namespace kavren::test
