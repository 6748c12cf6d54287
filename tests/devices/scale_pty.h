#pragma once

#include <QByteArray>
#include <QString>

// A pseudo-terminal standing in for a scale's serial port: the test writes to the master side,
// the service reads the slave's device file. The slave is set raw, as a port's driver would (a
// canonical terminal holds bytes back until a newline), and stays open, so nothing written is lost
// between readings.
class ScalePty
{
public:
    ScalePty();
    ~ScalePty();
    ScalePty(const ScalePty &) = delete;
    ScalePty &operator=(const ScalePty &) = delete;

    bool isOpen() const { return m_master >= 0; }
    QString slavePath() const { return m_slavePath; }
    // Bytes as a scale would send them; false when the write failed.
    bool write(const QByteArray &bytes);
    // Drops whatever no reading took.
    void flush();

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
};
