#pragma once

#include "screens/tables/tables_overview_openers.h"
#include "widgets/pos_form_dialog.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class QLineEdit;

// Stands in for the table-order screen until it is wired: it takes the same inputs, shows which
// table was opened with a way back, and counts as an open table-order screen while it exists.
class PendingTableOrderPage : public QWidget
{
    Q_OBJECT

public:
    explicit PendingTableOrderPage(TableOrderScreenArgs args, QWidget *parent = nullptr);
    ~PendingTableOrderPage() override;

    const TableOrderScreenArgs &args() const { return m_args; }

private:
    TableOrderScreenArgs m_args;
};

// Stands in for the invoice-recall dialog: an overlay asking for an invoice number; invalid input
// keeps it open with "tables.enterValidInvoice".
class PendingRecallInvoiceDialog : public PosFormDialog
{
    Q_OBJECT

public:
    explicit PendingRecallInvoiceDialog(QWidget *parent = nullptr);

    // The number typed, when it is a whole number of at least 1.
    std::optional<qint64> number() const;
    QLineEdit *field() const { return m_field; }

    static QCoro::Task<std::optional<qint64>> show(QWidget *opener);

private:
    void confirm();

    QLineEdit *m_field;
};
