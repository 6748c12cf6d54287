#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

// Starts the print agent, the hidden second process of the program that prints the queue while
// the main window is closed, and hands it the signed-in user's bearer token through a one-shot
// file only this user can read. One agent per user: when one runs already it gets the new token
// (the file, then a nudge on its local socket that carries no secret) instead of a second agent.
// The token is never put on a command line, in the environment or in a log line.
class PosPrintAgentLauncher
{
public:
    static inline const QString handoffFileName = QStringLiteral("velmora_pos_agent_handoff.token");
    static inline const QString agentArgument = QStringLiteral("--print-agent");
    static inline const QByteArray handoffNudge = QByteArrayLiteral("handoff\n");

    struct Options
    {
        QString folder;  // empty: the application-data folder
        QString program; // empty: this program
    };
    // Tests point the launcher at a folder and an agent program of their own.
    static void setOptions(Options options);

    // Makes sure an agent runs with this token; never fails and does not wait for the agent to come
    // up. Nothing happens without a token, while another launch of this process is under way, or
    // while an agent holds its claim without answering on its socket.
    static QCoro::Task<void> ensureRunning(std::optional<QString> token);
    // In the agent: the token handed over, or none. The file is deleted in every case, also when
    // it cannot be read or its protection removed.
    static QCoro::Task<std::optional<QString>> consumeHandoffToken();

    static QString folder();
    static QString handoffPath();

private:
    static QCoro::Task<void> launch(QString token);
    // True when a running agent took the token (or runs and must keep its old one).
    static QCoro::Task<bool> handToRunningAgent(QString token);
    static bool writeHandoff(const QString &token, QString *error);
    static void removeHandoff();
};
