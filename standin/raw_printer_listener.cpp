/*
 * Collects the bytes of each connection in a buffer of its own and turns it into a document when
 * the peer disconnects.
 */
#include "standin/raw_printer_listener.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

namespace standin {

RawPrinterListener::RawPrinterListener(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            // Both handlers share this buffer, which lives as long as their connections do.
            auto buffer = std::make_shared<QByteArray>();
            connect(socket, &QTcpSocket::readyRead, socket, [socket, buffer] { buffer->append(socket->readAll()); });
            // The backend closes its side when the document is sent.
            connect(socket, &QTcpSocket::disconnected, this, [this, socket, buffer] {
                // Picks up bytes not yet read. The document joins the list before the signal, so a
                // slot that calls documents() finds it there.
                buffer->append(socket->readAll());
                socket->deleteLater();
                m_documents << *buffer;
                emit documentReceived(*buffer);
            });
        }
    });
}

RawPrinterListener::~RawPrinterListener() = default;

bool RawPrinterListener::listen()
{
    // Port 0 lets the system pick a free port, which port() then reports.
    return m_server->listen(QHostAddress::LocalHost, 0);
}

quint16 RawPrinterListener::port() const
{
    return m_server->serverPort();
}

} // namespace standin

#include "moc_raw_printer_listener.cpp"
