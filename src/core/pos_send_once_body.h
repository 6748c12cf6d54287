#pragma once

#include <QByteArray>
#include <QIODevice>

// The body of one request, as Qt's HTTP layer reads it: once reading has begun it cannot be
// rewound. When a connection drops after the request went out (even after the server took it),
// Qt would send the request again by itself, reading its body anew; with this body it gives up
// with ContentReSendError instead, and the client decides whether the request may go again.
// An empty body cannot be rewound either: a request without a body is not sent again by Qt.
class PosSendOnceBody final : public QIODevice
{
public:
    explicit PosSendOnceBody(QByteArray bytes, QObject *parent = nullptr);

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_bytes.size(); }
    bool atEnd() const override { return m_offset >= m_bytes.size(); }
    bool reset() override;
    // Never back once reading has begun.
    bool seek(qint64 pos) override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    QByteArray m_bytes;
    qint64 m_offset = 0;
    bool m_rewindable = false;
};
