#pragma once

#include <QDateTime>
#include <QString>

#include <chrono>
#include <functional>

// Which process prints the queue: the main window and the print agent each write the time of
// their latest poll into a heartbeat file of their own in the per-user application-data folder; a
// heartbeat younger than 12 seconds means that process is printing. Reads and writes never fail.
class PosPrintStationCoordinator
{
public:
    static inline const QString fullAppHeartbeatFile = QStringLiteral("velmora_pos_print_station_heartbeat");
    static inline const QString agentHeartbeatFile = QStringLiteral("velmora_pos_print_agent_heartbeat");
    static constexpr std::chrono::milliseconds freshFor{12000};

    using Clock = std::function<QDateTime()>;

    // `folder` holds the files; a null clock is the local time now.
    explicit PosPrintStationCoordinator(QString folder, Clock clock = {});

    // Over the application-data folder and the real clock.
    static PosPrintStationCoordinator &instance();
    // The per-user application-data folder, where the preferences and the database live too.
    static QString defaultFolder();

    const QString &folder() const { return m_folder; }

    void touchFullAppHeartbeat() const;
    void touchAgentHeartbeat() const;
    bool isFullAppActive() const;

    // Local time without a zone, with milliseconds: "2024-05-01T12:30:05.123".
    static QString heartbeatText(const QDateTime &time);
    // Fresh when the file holds a time at most 12 seconds before now and not after it: a time in
    // the future means the clock was set back, and trusting it would silence the other process.
    bool isFresh(const QString &fileName) const;

private:
    void touch(const QString &fileName) const;
    QDateTime now() const;

    QString m_folder;
    Clock m_clock;
};
