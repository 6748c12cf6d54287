#pragma once

#include <QCoroTask>
#include <QObject>

class QWidget;
class TableOrderScreenController;

// The bill printed on this terminal from the table, in the chosen language and currency.
class TableOrderReceiptPrint : public QObject
{
    Q_OBJECT

public:
    // `host`: the page the dialog and messages open over; it owns this object.
    TableOrderReceiptPrint(QWidget *host, TableOrderScreenController *controller);

    // The toolbar's print: the whole bill, or the lines chosen in partial-print mode.
    QCoro::Task<void> printReceipt();

private:
    QWidget *m_host;
    TableOrderScreenController *m_controller;
};
