#pragma once

#include "platform/pos_alert_player.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// Makes a new online order impossible to miss: plays a loud sound twice, 500 ms apart, and brings
// the terminal's window to the front. The sound is the first of the system's alarm files that
// exists, else the application's own, copied to the temporary folder; when no file plays, tones.
// Never fails; logs with "PosOrderAlert: ".
class PosOrderAlert : public std::enable_shared_from_this<PosOrderAlert>
{
public:
    using DelayFunction = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;

    static inline const QStringList windowsSoundFiles{
        QStringLiteral("C:\\Windows\\Media\\Alarm01.wav"),
        QStringLiteral("C:\\Windows\\Media\\Ring10.wav"),
        QStringLiteral("C:\\Windows\\Media\\Windows Notify System Generic.wav"),
    };
    static inline const QList<PosAlertTone> fallbackTones{{1000, 280}, {1300, 280}, {1600, 360}};
    static constexpr std::chrono::milliseconds replayGap{500};

    struct Options
    {
        std::shared_ptr<PosAlertPlayer> player;  // null: the system's
        std::optional<QStringList> systemFiles;  // none: the Windows alarm files
        std::function<QString()> tempFolder;     // null: the system's temporary folder
        DelayFunction delay;                     // null: a timer
        QString assetPath = QStringLiteral(":/sounds/order_alert.wav");
    };

    static std::shared_ptr<PosOrderAlert> create();
    static std::shared_ptr<PosOrderAlert> create(Options options);
    // The process-wide alert.
    static PosOrderAlert &instance();

    // Brings the terminal's window forward; handed in by the program entry. None: no focusing.
    void setFocusWindow(std::function<void()> focus) { m_focus = std::move(focus); }

    // Plays the alert, then focuses the window. Callers do not wait for it.
    QCoro::Task<void> notifyNewOrder();
    // Finds the sound file ahead of the first alert.
    QCoro::Task<void> warmUp();

    // The sound file the last alert used (or warmUp found).
    const QString &soundPath() const { return m_soundPath; }

    // Raises and activates the application's windows that are shown; a hidden window stays hidden.
    static void focusShownWindows();

private:
    explicit PosOrderAlert(Options options);

    QCoro::Task<void> playSound();
    std::optional<QString> resolveWavPath();
    std::optional<QString> extractAsset();

    Options m_options;
    std::shared_ptr<PosAlertPlayer> m_player;
    std::function<void()> m_focus;
    QString m_soundPath;
};
