/*
 * Serves a byte array held in memory as a read-only device. The m_rewindable flag, true at first
 * for a non-empty body, gates both reset and backward seeks, and the first readData ends it.
 */
#include "core/pos_send_once_body.h"

#include <algorithm>
#include <cstring>

PosSendOnceBody::PosSendOnceBody(QByteArray bytes, QObject *parent)
    : QIODevice(parent)
    , m_bytes(std::move(bytes))
    , m_rewindable(!m_bytes.isEmpty())
{
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

bool PosSendOnceBody::reset()
{
    return m_rewindable && seek(0);
}

bool PosSendOnceBody::seek(qint64 pos)
{
    if (pos < 0 || pos > m_bytes.size() || (!m_rewindable && pos < m_offset))
        return false;
    QIODevice::seek(pos);
    m_offset = pos;
    return true;
}

qint64 PosSendOnceBody::readData(char *data, qint64 maxSize)
{
    // Cleared before the copy, so even a read that yields no bytes ends rewinding.
    m_rewindable = false;
    const qint64 n = std::min(maxSize, m_bytes.size() - m_offset);
    if (n > 0) {
        std::memcpy(data, m_bytes.constData() + m_offset, size_t(n));
        m_offset += n;
    }
    return n;
}

qint64 PosSendOnceBody::writeData(const char *, qint64)
{
    return -1;
}
