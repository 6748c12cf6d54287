#pragma once

#include "printing/queue/pos_print_station_coordinator.h"
#include "standin/restaurant.h"
#include "standin/standin_server.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

inline constexpr int kAgentWaitMs = 20000;

// The helper program built beside the agent suites.
QString agentHelperProgram();
// Whether the process is there and not a zombie.
bool agentProcessAlive(qint64 pid);

// The stand-in, an application-data folder the agents share through XDG_DATA_HOME, and the
// launcher pointed at the helper. Kills every agent it saw start when it goes.
class AgentWorld
{
public:
    AgentWorld();
    ~AgentWorld();

    // A new bearer token of the owner.
    QString signIn();

    // "started 123", "running 123", "token 123", "second 124", "no-token 125".
    QStringList events() const;
    QList<qint64> pids(const QString &what) const;
    QStringList agentDebugLog() const;
    // The agent's events and the end of its log, for a failure's message.
    QString diagnosis() const;
    QString handoffPath() const;
    QString databasePath() const;

    // Whether some agent answers on this folder's socket.
    bool agentAnswers() const;
    // Polls the stand-in received with the token since its requests were last cleared.
    int pollsWith(const QString &token) const;
    // The agents that announced they run and are alive, oldest first.
    QList<qint64> runningAgents() const;
    // Starts an agent with the token unless one runs, and waits until one runs; its process id,
    // or 0.
    qint64 startAgent(const QString &token);
    // The main window's heartbeat, now or long ago.
    void mainWindowHeartbeat(bool fresh);

    QTemporaryDir home;
    QString folder;
    standin::Restaurant restaurant;
    standin::Server server;
    std::unique_ptr<PosPrintStationCoordinator> stations;

private:
    bool m_hadXdg = false;
    QByteArray m_previousXdg;
};
