/*
 * A loopback HTTP server for tests that records each request and replies with queued raw
 * responses. The constructor listens on a free port and connects each new socket's readyRead to
 * read. read gathers bytes per socket until the header end and the declared Content-Length body
 * are in, then parses them into a Request. Each complete request takes the first answer queued by
 * answer, or a bodyless 500 when none is left, and the connection is then closed. Tests queue
 * answers before the client sends and check requests afterwards.
 */
#pragma once

#include <QHash>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

// An HTTP server on 127.0.0.1 that records each request and answers with the next canned
// response (raw bytes, status line included).
class FakeProviderServer : public QObject
{
public:
    struct Request {
        QByteArray method, path, body;
        QHash<QByteArray, QByteArray> headers; // names in lower case
    };

    FakeProviderServer()
    {
        // No port is given, so the system picks a free one, which url reads back.
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

    void answer(int status, const QByteArray &body, const QByteArray &contentType = "application/json")
    {
        // An exact Content-Length and Connection: close tell the client where the body ends.
        m_answers.append("HTTP/1.1 " + QByteArray::number(status) + " Status\r\nContent-Type: " + contentType
                         + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n"
                         + body);
    }
    QList<Request> requests;

private:
    void read(QTcpSocket *socket)
    {
        // A request may arrive in pieces, so its bytes collect in the socket's buffer until the
        // whole request is in.
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        Request request;
        // Splitting on LF and trimming each piece also drops the CR, so no CR is left in names or
        // values.
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        for (const QByteArray &line : lines.mid(1)) {
            const qsizetype colon = line.indexOf(':');
            request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
        }
        // A missing header gives a length of 0, so a request with no body is complete at the blank
        // line.
        const qsizetype length = request.headers.value("content-length").toLongLong();
        if (buffer.size() < end + 4 + length)
            return;
        request.body = buffer.mid(end + 4, length);
        m_buffers.remove(socket);
        requests.append(request);
        // Each complete request uses up one queued answer; any further request gets a 500.
        socket->write(m_answers.isEmpty() ? QByteArray("HTTP/1.1 500 None\r\nContent-Length: 0\r\n\r\n")
                                          : m_answers.takeFirst());
        socket->disconnectFromHost();
        // The socket deletes itself once the peer has gone.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    QTcpServer m_server;
    QList<QByteArray> m_answers;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};
