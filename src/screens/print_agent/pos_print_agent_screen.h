#pragma once

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class PosRepositories;
class QLabel;

// The print agent's one screen: boots the session of the handed-over token, checks the
// kitchen-printing right and runs the print-queue poller in agent mode, unseen. The agent ends
// quietly (through the function it is given) instead of living on without printing: without the
// right, after any boot failure, and when the server rejects its token.
class PosPrintAgentScreen : public QWidget
{
    Q_OBJECT

public:
    using ExitQuietly = std::function<void()>;

    PosPrintAgentScreen(std::shared_ptr<const PosRepositories> repositories, ExitQuietly exitQuietly,
                        QWidget *parent = nullptr);
    ~PosPrintAgentScreen() override;

    bool isRunning() const { return m_running; }
    const QString &restaurantName() const { return m_restaurantName; }

signals:
    void runningChanged(bool running);

private:
    QCoro::Task<void> boot();
    // Stops the printing and the real-time client, then ends the agent.
    QCoro::Task<void> end(QString reason);

    const std::shared_ptr<const PosRepositories> m_repositories;
    ExitQuietly m_exitQuietly;
    QString m_restaurantName = QStringLiteral("Velmora");
    bool m_running = false;
    bool m_ended = false;
    QLabel *m_title;
    QLabel *m_status;
};
