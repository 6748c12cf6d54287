#pragma once

#include <QObject>
#include <QString>

#include <functional>

// Whether somebody uses the terminal: the last interaction, the open table-order screens, the
// screen in front and idleness (no table-order screen open and 60 seconds without interaction,
// found by the shell's tick, ended by the next interaction). Process-wide, UI thread only.
class PosActivityTracker : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 idleAfterMs = 60'000;
    static inline const QString appOrdersScreen = QStringLiteral("app_orders");

    // Milliseconds of a steady clock.
    using Clock = std::function<qint64()>;

    explicit PosActivityTracker(Clock clock = {}, QObject *parent = nullptr);

    static PosActivityTracker &instance();

    // Every pointer press in the shell's window and every tab change.
    void recordInteraction();
    // The shell's 5-second tick: idleness begins here.
    void tick();
    void openTableOrderScreen();
    void closeTableOrderScreen();
    // The online-orders home page is in front (or no longer).
    void setForegroundScreen();
    void clearForegroundScreen();

    bool isIdle() const { return m_idle; }
    int openTableOrderScreens() const { return m_openTableScreens; }
    // "app_orders" while the online-orders home page is shown, else empty.
    const QString &foregroundScreen() const { return m_foreground; }

signals:
    void changed();
    // Emitted before changed(), inside the call that switched the mode.
    void idleModeChanged(bool idle);

private:
    void setIdle(bool idle);

    Clock m_clock;
    qint64 m_lastInteractionMs = 0;
    int m_openTableScreens = 0;
    bool m_idle = false;
    QString m_foreground;
};
