#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

// Switches the process's local time zone (TZ) for one scope and restores the previous one, so that
// a test can run its date cases under several zones. Qt reads the C library's local time, which
// follows TZ after tzset().
class PosScopedTimeZone
{
public:
    explicit PosScopedTimeZone(const QByteArray &zone)
        : m_hadZone(qEnvironmentVariableIsSet("TZ"))
        , m_previous(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        resetClock();
    }
    ~PosScopedTimeZone()
    {
        if (m_hadZone)
            qputenv("TZ", m_previous);
        else
            qunsetenv("TZ");
        resetClock();
    }
    PosScopedTimeZone(const PosScopedTimeZone &) = delete;
    PosScopedTimeZone &operator=(const PosScopedTimeZone &) = delete;

private:
    static void resetClock()
    {
#ifdef Q_OS_WIN
        _tzset();
#else
        tzset();
#endif
    }

    bool m_hadZone;
    QByteArray m_previous;
};
