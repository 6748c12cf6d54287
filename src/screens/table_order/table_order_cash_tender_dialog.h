#pragma once

#include "domain/view_models/pos_payment_views.h"
#include "screens/table_order/table_order_tender_parts.h"

#include "widgets/pos_form_dialog.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class PosNumericOnScreenKeyboard;
class QLabel;
class QLineEdit;

// Cash in one currency: the cashier types what the customer handed over and sees the change while
// typing; an amount short of the bill is refused. The payment query does the arithmetic.
class TableOrderCashTenderDialog : public PosFormDialog
{
    Q_OBJECT

public:
    struct Inputs
    {
        // In the tender currency (dinars, or the foreign amount to the cent).
        double amountDue = 0;
        QString unit;
        // "order.iqd", "order.eur" or "order.usd" as text.
        QString label;
        std::function<QString(double)> formatAmount;
        // A currency other than dinars: change to the cent, never waived.
        bool foreign = false;
    };

    // In the tender currency.
    struct Answer
    {
        double change = 0;
        double received = 0;
    };

    TableOrderCashTenderDialog(Inputs inputs, TableOrderTenderParts::Sizing sizing, QWidget *parent = nullptr);

    // Opens over the context's window; (change, received) or none when closed or cancelled.
    static QCoro::Task<std::optional<Answer>> show(QWidget *context, Inputs inputs);

    // The field read by the typed-amount rule.
    std::optional<double> received() const;
    CashTenderPreviewView preview() const;
    void submit();

    QLineEdit *field() const { return m_field; }
    PosNumericOnScreenKeyboard *pad() const { return m_pad; }
    QLabel *dueValue() const { return m_dueValue; }
    QLabel *changeValue() const { return m_changeValue; }
    QLabel *waivedNote() const { return m_waivedNote; }
    QLabel *shortNote() const { return m_shortNote; }
    PosStyledButton *confirmButton() const { return m_confirm; }
    PosStyledButton *cancelButton() const { return m_cancel; }

private:
    void refresh();
    QString amountText(double amount) const;

    Inputs m_inputs;
    std::optional<Answer> m_result;
    bool m_answered = false;
    QLineEdit *m_field = nullptr;
    PosNumericOnScreenKeyboard *m_pad = nullptr;
    QLabel *m_dueValue = nullptr;
    QLabel *m_changeValue = nullptr;
    QLabel *m_waivedNote = nullptr;
    QLabel *m_shortNote = nullptr;
    QLabel *m_noteRoom = nullptr;
    PosStyledButton *m_cancel = nullptr;
    PosStyledButton *m_confirm = nullptr;
};
