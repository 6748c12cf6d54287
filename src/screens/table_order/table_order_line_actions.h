#pragma once

#include "domain/view_models/pos_order_line_view.h"
#include "screens/table_order/cart_line_card.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class QWidget;
class TableOrderScreenController;

// The cart's line actions of the table-order screen: quantity, void, note, free item and the
// partial-print selection. Each one re-checks its right and the line's state when it starts, runs
// its dialog over the page, hands the change to the controller and reports through the message
// bar.
class TableOrderLineActions : public QObject
{
    Q_OBJECT

public:
    // `host`: the page the dialogs and messages open over; it owns this object.
    TableOrderLineActions(QWidget *host, TableOrderScreenController *controller);

    // What the line cards' controls start, each at the next turn (after the tap has ended, since a
    // card redraws its controls as the action changes the state).
    CartLineCardActions cartLineActions();
    // The line's quantity through the picker: not below the weight or piece minimum, nor below what
    // the kitchen was already sent.
    QCoro::Task<void> editLineQty(qint64 lineId, double currentQty);
    // The line's whole new quantity (written ahead; shown at once offline).
    QCoro::Task<void> setQty(qint64 lineId, double qty);
    QCoro::Task<std::optional<double>> pickLineQty(double currentQty, double minQty);
    // A line not sent goes whole at once; a sent one asks quantity and reason.
    QCoro::Task<void> voidLine(qint64 lineId);
    QCoro::Task<void> editLineNote(qint64 lineId, QString currentNote);
    QCoro::Task<std::optional<QString>> promptLineNoteManual(QString currentNote);
    QCoro::Task<void> toggleLineHospitality(qint64 lineId, bool free);
    void togglePrintLine(qint64 lineId, bool selected);

signals:
    // A line's transfer button: these lines are to move to another table.
    void lineTransferRequested(QList<qint64> lineIds);
    // After each line action ended, whatever its outcome.
    void lineActionEnded();

private:
    QWidget *m_host;
    TableOrderScreenController *m_controller;
};
