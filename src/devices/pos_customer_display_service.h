#pragma once

#include "devices/pos_secondary_windows.h"
#include "domain/view_models/customer_display_snapshot.h"

#include <QCoroTask>
#include <QRectF>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QScreen;

// Opens, feeds and closes the customer display: a secondary window of this process on the first
// screen other than the primary, fed one-way with order snapshots. Never fails. UI thread.
class PosCustomerDisplayService : public std::enable_shared_from_this<PosCustomerDisplayService>
{
public:
    static inline const QString argumentsPrefix = QStringLiteral("customer_display");
    static inline const QString channelName = QStringLiteral("pos_customer_display");
    static inline const QString updateMethod = QStringLiteral("update");
    static inline const QString closeMethod = QStringLiteral("window_close");

    using Delay = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;

    struct Options
    {
        // Before the first snapshot reaches a new window.
        std::chrono::milliseconds firstPublishDelay{350};
        // Null: a real timer.
        Delay delay;
    };

    PosCustomerDisplayService();
    explicit PosCustomerDisplayService(Options options);

    // The process-wide service, created on first use unless a test installed another.
    static PosCustomerDisplayService &instance();
    static void setInstance(std::shared_ptr<PosCustomerDisplayService> service);

    // The program's secondary windows; until they are handed over no display opens.
    void start(std::shared_ptr<PosSecondaryWindows> windows);

    // True when a display window is shown (or another call is opening one and a window is known);
    // false without a second screen or when opening failed.
    QCoro::Task<bool> ensureOpen();
    // Remembered for windows opened later, and sent to the window when there is one.
    void publish(const CustomerDisplaySnapshot &snapshot);
    // Closes the display window, or hides it when it refuses to close.
    void close();

    const CustomerDisplaySnapshot &lastSnapshot() const { return m_last; }
    std::optional<PosSecondaryWindows::WindowId> window() const { return m_window; }

    // "customer_display|left|top|width|height", the numbers as decimals ("1920.0").
    static QString encodeArguments(const QRectF &frame);
    // The frame of such a string: at least five parts, parts two to five decimal numbers, width
    // and height above 0; none otherwise.
    static std::optional<QRectF> parseFrameFromArguments(const QString &arguments);
    // A case-sensitive prefix test.
    static bool isCustomerDisplayArguments(const QString &arguments);

    // The first screen whose name differs from the primary's (the last one when all share it);
    // none with fewer than two screens.
    static QScreen *secondaryScreen();
    // The screen's work area.
    static QRectF frameForScreen(const QScreen *screen);

private:
    std::optional<PosSecondaryWindows::WindowId> findExisting();
    void sendLast(PosSecondaryWindows::WindowId window);

    Options m_options;
    std::shared_ptr<PosSecondaryWindows> m_windows;
    std::optional<PosSecondaryWindows::WindowId> m_window;
    CustomerDisplaySnapshot m_last;
    bool m_opening = false;
};
