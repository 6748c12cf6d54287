#pragma once

#include "models/app_update_status.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class PosElidedLabel;
class PosL10n;
class PosPollTimer;
class QLabel;
class QPushButton;
class QToolButton;

struct AppUpdateGateOptions
{
    // Null: a real one-shot timer.
    std::function<std::unique_ptr<PosPollTimer>()> makeTimer;
};

// Wraps the shell's content with what the update check found. An offered update (grace) puts a
// dismissible banner above the content with the time left, counted down in 30-second steps that
// ask again once it runs out; a forced one covers the content with a dark layer and a card that
// lets nothing through until the new version is installed. Both offer the download, which only an
// http or https address reaches the system's handler.
class AppUpdateGate : public QWidget
{
    Q_OBJECT

public:
    static constexpr int tickMs = 30'000;
    static constexpr int cardMaxWidth = 440;

    using Options = AppUpdateGateOptions;

    // Takes `content` as its child.
    AppUpdateGate(QWidget *content, AppUpdateStatus status, std::function<void()> recheck, QWidget *parent = nullptr,
                  Options options = {});
    ~AppUpdateGate() override;

    // A status from a new check.
    void setStatus(AppUpdateStatus status);

    const AppUpdateStatus &status() const { return m_status; }
    std::optional<qint64> remainingSeconds() const { return m_remaining; }
    bool isDismissed() const { return m_dismissed; }
    bool isCountdownRunning() const { return m_countdownRunning; }
    QWidget *content() const { return m_content; }
    // Shown while an offered update's banner is up.
    QWidget *banner() const { return m_banner; }
    // Shown while the update is forced: the dark layer with its card.
    QWidget *forcedLayer() const { return m_forced; }
    QLabel *remainingLabel() const { return m_bannerRemaining; }
    QPushButton *bannerDownloadButton() const { return m_bannerDownload; }
    QToolButton *bannerCloseButton() const { return m_bannerClose; }
    QPushButton *forcedDownloadButton() const { return m_forcedDownload; }
    QPushButton *recheckButton() const { return m_recheck; }

    // The time left before the lock for `seconds`; empty below 1.
    static QString remainingText(qint64 seconds, const PosL10n &l10n);
    // The server's message, else the forced or grace text with the latest version.
    static QString bodyText(const AppUpdateStatus &status, const PosL10n &l10n);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void startCountdownIfDue();
    void onTick();
    void openDownload();
    void refresh();
    void retranslate();

    QWidget *m_content;
    AppUpdateStatus m_status;
    std::function<void()> m_recheckAction;
    std::unique_ptr<PosPollTimer> m_timer;
    std::optional<qint64> m_remaining;
    bool m_dismissed = false;
    bool m_countdownRunning = false;

    QWidget *m_banner;
    QLabel *m_bannerTitle;
    QLabel *m_bannerBody;
    QLabel *m_bannerRemaining;
    QPushButton *m_bannerDownload;
    QToolButton *m_bannerClose;
    QWidget *m_forced;
    QLabel *m_forcedTitle;
    QLabel *m_forcedBody;
    QPushButton *m_forcedDownload;
    QPushButton *m_recheck;
};
