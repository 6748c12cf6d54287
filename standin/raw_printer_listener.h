#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>

class QTcpServer;

namespace standin {

// The far end of a raw socket queue: a listener on loopback that keeps every document the CUPS
// socket backend delivers (one connection, one document, complete when the backend closes).
class RawPrinterListener : public QObject
{
    Q_OBJECT

public:
    explicit RawPrinterListener(QObject *parent = nullptr);
    ~RawPrinterListener() override;

    bool listen();
    quint16 port() const;
    QList<QByteArray> documents() const { return m_documents; }

signals:
    void documentReceived(const QByteArray &bytes);

private:
    QTcpServer *m_server;
    QList<QByteArray> m_documents;
};

} // namespace standin
