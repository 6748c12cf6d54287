#pragma once

#include <QCoroTask>
#include <QObject>

#include <functional>

class QTimer;
class QWidget;
class TableOrderScreenController;

// The settlement of the open table: how the bill is paid, the confirmation, the settlement sent
// once (queued when the server cannot be reached) and the table closed.
class TableOrderSettlement : public QObject
{
    Q_OBJECT

public:
    // What the settlement asks of its page when it has gone through.
    struct Hooks
    {
        // Opens the cash drawer without a message, also on failure.
        std::function<QCoro::Task<void>()> openDrawerQuietly;
        // The print agent's poll of the queue, at once.
        std::function<QCoro::Task<void>()> pollPrintQueueNow;
        // Leaves the page for the one that opened it.
        std::function<QCoro::Task<void>()> leave;
    };

    // `host`: the page the dialogs and messages open over; it owns this object.
    TableOrderSettlement(QWidget *host, TableOrderScreenController *controller, Hooks hooks);

    QWidget *host() const { return m_host; }
    TableOrderScreenController *controller() const { return m_controller; }

    // Payment dialogs, confirmation, the settlement sent once, the table closed. A second call
    // while one runs does nothing.
    QCoro::Task<void> settleTable();

    // While the settlement waits for the server: once a request has had its whole time without
    // an answer, the cashier is told that the terminal goes on offline (once per settlement).
    void serverWaitBegins();
    void serverWaitEnds();
    void tellWorkingOffline();

private:
    // The server refused the table's queued settlement, which waits to be sent again.
    bool settlementTriedAgain() const;

    QWidget *m_host;
    TableOrderScreenController *m_controller;
    Hooks m_hooks;
    QTimer *m_serverWait;
    bool m_toldOffline = false;
};
