// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

// A small HTTP/1.1 server on 127.0.0.1 that answers each path with a fixed reply and records
// every request it saw.
class LocalHttpServer : public QObject {
public:
    struct Reply {
        int status = 200;
        QByteArray body;
        QByteArray extraHeaders;
    };
    struct Request {
        QByteArray requestLine;
        QList<QPair<QByteArray, QByteArray>> headers;
        // Takes the second word of the request line: "GET /feed.xml HTTP/1.1" gives "/feed.xml". A
        // line without a second word gives an empty path, because value() returns a default
        // instead of asserting.
        QByteArray path() const { return requestLine.split(' ').value(1); }
        QByteArray header(const QByteArray& name) const {
            for (const auto& [key, value] : headers) {
                if (key.compare(name, Qt::CaseInsensitive) == 0) {
                    return value;
                }
            }
            return {};
        }
    };

    LocalHttpServer() {
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, so the queue is drained until
            // it returns null.
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        // With no port given the system picks a free one, so port() and base() are of use only
        // after this call.
        server_.listen(QHostAddress::LocalHost);
    }

    quint16 port() const { return server_.serverPort(); }
    QByteArray base() const { return "http://127.0.0.1:" + QByteArray::number(port()); }
    // The path is matched exactly, query string included. A second answer for the same path
    // replaces the first.
    void answer(const QByteArray& path, Reply reply) { replies_.insert(path, std::move(reply)); }
    const QList<Request>& requests() const { return requests_; }

private:
    void read(QTcpSocket* socket) {
        // A request may arrive in several pieces, so each socket has its own buffer, and nothing
        // is answered before the blank line that ends the headers.
        QByteArray& buffer = buffers_[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            return;
        }
        // Splitting at the line feed leaves a carriage return on each line, which trimmed()
        // removes below.
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        buffer.remove(0, end + 4);
        Request request;
        request.requestLine = lines.value(0).trimmed();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            request.headers.append(
                {lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
        }
        // Recorded before the reply is looked up, so requests that end in a 404 are listed too.
        requests_.append(request);
        const Reply reply = replies_.value(request.path(), Reply{404, "missing", {}});
        // extraHeaders is pasted in as it is, so each header in it must end with its own CRLF.
        QByteArray response = "HTTP/1.1 " + QByteArray::number(reply.status) + " Status\r\n" +
                              "Content-Type: application/rss+xml\r\nContent-Length: " +
                              QByteArray::number(reply.body.size()) + "\r\n" + reply.extraHeaders +
                              "Connection: close\r\n\r\n" + reply.body;
        socket->write(response);
        // Closes only after the pending bytes are written, as the "Connection: close" header
        // announces.
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    QHash<QByteArray, Reply> replies_;
    QHash<QTcpSocket*, QByteArray> buffers_;
    QList<Request> requests_;
};
