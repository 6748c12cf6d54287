#pragma once

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class PosPrintAgentStatusCard;
class PosProgressRing;
class PosRepositories;
class QLabel;
class QPushButton;

// The print agent's one screen: boots the session of the handed-over token, checks the
// kitchen-printing right and runs the print-queue poller in agent mode, unseen. A boot that fails
// because the server cannot be reached is tried again after 5 s, then after waits that double up
// to 60 s, so that an agent started without network prints once the network is back. Only a
// missing kitchen-printing right or a rejected token (401) ends the agent (through the function it
// is given); any other failure shows its text and leaves the agent alive until it is stopped,
// signed out, or handed a new token.
//
// A title bar with the restaurant's name, "stop the agent" and sign-out; below, the running or the
// error card, or a progress ring while booting. Its close button only hides the window.
class PosPrintAgentScreen : public QWidget
{
    Q_OBJECT

public:
    using ExitQuietly = std::function<void()>;
    using Delay = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;

    struct Options
    {
        // The wait before a boot is tried again; null: a real wait.
        Delay delay;
    };

    static constexpr std::chrono::milliseconds firstRetryWait{5000};
    static constexpr std::chrono::milliseconds longestRetryWait{60000};
    static constexpr int cardMaxWidth = 420;
    static inline const QString stopLabel = QStringLiteral("إيقاف الوكيل");

    // The wait after the given number of boot failures (1 or more): 5 s, doubled each time, at
    // most 60 s.
    static std::chrono::milliseconds retryWait(int failures);

    PosPrintAgentScreen(std::shared_ptr<const PosRepositories> repositories, ExitQuietly exitQuietly,
                        QWidget *parent = nullptr, Options options = {});
    ~PosPrintAgentScreen() override;

    bool isRunning() const { return m_running; }
    // The boot failed in a way no wait mends (a server refusal); only quit, sign-out or a new token
    // leave this state.
    bool hasFailed() const { return m_failed; }
    const QString &restaurantName() const { return m_restaurantName; }
    const std::optional<QString> &errorText() const { return m_error; }

    QString title() const;
    PosPrintAgentStatusCard *statusCard() const { return m_card; }
    PosProgressRing *progressRing() const { return m_ring; }
    QPushButton *stopButton() const { return m_stop; }
    QPushButton *signOutButton() const { return m_signOut; }

    // "إيقاف الوكيل": stops the printing and ends the agent.
    QCoro::Task<void> quit();
    // Stops the printing, tells the server, forgets the token and the stored rights, and shows the
    // login page; the agent process keeps running.
    QCoro::Task<void> signOut();

signals:
    void runningChanged(bool running);
    // The error text, the running flag or the restaurant name changed.
    void stateChanged();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<void> boot();
    // Stops the printing and the real-time client, then ends the agent.
    QCoro::Task<void> end(QString reason);
    QCoro::Task<void> stopWork();
    void showState();

    const std::shared_ptr<const PosRepositories> m_repositories;
    ExitQuietly m_exitQuietly;
    Options m_options;
    QString m_restaurantName = QStringLiteral("Velmora");
    std::optional<QString> m_error;
    bool m_running = false;
    bool m_failed = false;
    bool m_ended = false;
    bool m_leaving = false;
    QLabel *m_title;
    QPushButton *m_stop;
    QPushButton *m_signOut;
    PosPrintAgentStatusCard *m_card;
    PosProgressRing *m_ring;
};
