#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>

#include <exception>
#include <functional>
#include <optional>

class QWidget;
class TableOrderScreenController;

// The order actions of the table-order screen: kitchen dispatch, cancel, free order, guests,
// drawer, partial print, discount, the table note and transfer. The flow handlers do the work;
// each action checks its right again when it starts, keeps the busy flag, runs its dialog over the
// page and tells the cashier through the message bar.
class TableOrderOrderActions : public QObject
{
    Q_OBJECT

public:
    // `host`: the page the dialogs and messages open over; it owns this object. `leave`: leaves
    // the page for the one that opened it (after the order was closed or moved away).
    TableOrderOrderActions(QWidget *host, TableOrderScreenController *controller,
                           std::function<QCoro::Task<void>()> leave);

    QCoro::Task<void> dispatchTable();
    QCoro::Task<void> cancelTable();
    QCoro::Task<void> toggleHospitality(bool isHospitality);
    QCoro::Task<void> setGuestCount(int count);
    // Quiet: no busy flag and no message, also on failure (after a settlement).
    QCoro::Task<void> openCashDrawer(bool quiet = false);
    void togglePartialPrintMode();
    QCoro::Task<void> applyDiscount();
    // The cart footer's note tile: edits the table note and saves it when it changed.
    QCoro::Task<void> openTableNoteEditor();
    // Without ids every line of the order moves.
    QCoro::Task<void> transferLines(std::optional<QList<qint64>> onlyLineIds = std::nullopt);

private:
    bool mounted() const;
    void snack(const QString &text) const;
    // The failure of a kitchen send in the cashier's words.
    static QString dispatchFailureText(const std::exception_ptr &failure);
    QCoro::Task<void> leaveAfterOrderClosed();

    QWidget *m_host;
    TableOrderScreenController *m_controller;
    std::function<QCoro::Task<void>()> m_leave;
};
