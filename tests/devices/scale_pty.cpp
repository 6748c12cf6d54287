/*
 * Opens a pseudo-terminal pair, keeps both ends for the object's lifetime and sends bytes in at
 * the master, so that they come out at the slave as serial input. A failed open leaves both
 * descriptors at -1, which isOpen reports and the destructor skips.
 */
#include "devices/scale_pty.h"

#include <pty.h>
#include <termios.h>
#include <unistd.h>

ScalePty::ScalePty()
{
    char name[256] = {};
    if (openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
        m_master = m_slave = -1;
        return;
    }
    termios t{};
    tcgetattr(m_slave, &t);
    cfmakeraw(&t);
    tcsetattr(m_slave, TCSANOW, &t);
    m_slavePath = QString::fromLocal8Bit(name);
}

ScalePty::~ScalePty()
{
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
}

bool ScalePty::write(const QByteArray &bytes)
{
    qsizetype done = 0;
    // One write may take only part of the bytes, so the rest is offered again from the offset.
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

void ScalePty::flush()
{
    // TCIFLUSH on the slave drops input that has arrived there but was not read.
    tcflush(m_slave, TCIFLUSH);
}
