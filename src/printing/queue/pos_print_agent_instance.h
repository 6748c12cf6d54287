#pragma once

#include <QCoroTask>
#include <QLocalServer>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class PosFileLock;

// The print agent's claim to be the one agent of this user: a lock file in the user's
// application-data folder, held for the agent's life (the system lets go of it however the agent
// ends), and a local socket that only this user may open, on which the main window nudges the
// agent when it left a new token in the hand-off file.
class PosPrintAgentInstance : public QObject
{
    Q_OBJECT

public:
    static inline const QString lockFileName = QStringLiteral("velmora_pos_print_agent.lock");

    ~PosPrintAgentInstance() override;

    // The claim, or null when another agent of this user holds it; that one is then nudged, so that
    // a token left for it is not left lying.
    static std::unique_ptr<PosPrintAgentInstance> claim(const QString &folder);
    // The socket name: this user's, and this folder's (one folder per user in the program).
    static QString serverName(const QString &folder);

    // At every nudge, the new token from the hand-off file is given to `use` (a nudge without a
    // readable token is dropped).
    void takeHandoffs(std::function<QCoro::Task<void>(QString token)> use);

signals:
    void handoffReceived();

private:
    PosPrintAgentInstance(std::unique_ptr<PosFileLock> lock, const QString &folder);
    void onConnection();

    std::unique_ptr<PosFileLock> m_lock;
    QLocalServer m_server;
    std::function<QCoro::Task<void>(QString)> m_use;
};
