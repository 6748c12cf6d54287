/*
 * Keeps one small text file per process holding the time of its last sign of life, and judges from
 * such a file's age whether its writer is still active. Touching writes the current time as local
 * text; the freshness check parses that text and compares it with the same clock. Nothing is
 * cached between calls, so the files are the only state the processes share.
 */
#include "printing/queue/pos_print_station_coordinator.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

PosPrintStationCoordinator::PosPrintStationCoordinator(QString folder, Clock clock)
    : m_folder(std::move(folder))
    , m_clock(std::move(clock))
{
}

PosPrintStationCoordinator &PosPrintStationCoordinator::instance()
{
    // Built on the first call, which also fixes the folder; Qt derives that path from the
    // application's names, so they must be set before.
    static PosPrintStationCoordinator coordinator(defaultFolder());
    return coordinator;
}

QString PosPrintStationCoordinator::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QDateTime PosPrintStationCoordinator::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

QString PosPrintStationCoordinator::heartbeatText(const QDateTime &time)
{
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

void PosPrintStationCoordinator::touchFullAppHeartbeat() const
{
    touch(fullAppHeartbeatFile);
}

void PosPrintStationCoordinator::touchAgentHeartbeat() const
{
    touch(agentHeartbeatFile);
}

bool PosPrintStationCoordinator::isFullAppActive() const
{
    return isFresh(fullAppHeartbeatFile);
}

void PosPrintStationCoordinator::touch(const QString &fileName) const
{
    // Written beside and renamed over the old file: a reader never finds it empty or half written
    // and takes the writer for gone. A failed write leaves the old time, which simply ages.
    QDir().mkpath(m_folder);
    QSaveFile file(QDir(m_folder).filePath(fileName));
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(heartbeatText(now()).toUtf8());
    // The rename happens here; without the commit, QSaveFile discards what was written.
    file.commit();
}

bool PosPrintStationCoordinator::isFresh(const QString &fileName) const
{
    QFile file(QDir(m_folder).filePath(fileName));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromUtf8(file.read(256)).trimmed();
    const QDateTime written = QDateTime::fromString(text, Qt::ISODateWithMs);
    // Empty or garbled text gives an invalid time and counts as not fresh, like a file that cannot
    // be opened.
    if (!written.isValid())
        return false;
    const qint64 ageMs = written.msecsTo(now());
    // An age of 11999 ms is fresh, 12000 ms is not, and -1 ms is not either.
    return ageMs >= 0 && ageMs < freshFor.count();
}
