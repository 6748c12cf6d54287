/*
 * Takes an order total, a currency's labels and a rate in Inputs, and hands the outcome back as an
 * optional Answer from the awaited static show. Two inputs can be active, the foreign amount and
 * the dinars received, and m_activeField holds which one. The edit flag and the pending-selection
 * flag live beside it, so the handlers for typing, tapping and repainting share one state.
 */
#pragma once

#include "domain/view_models/pos_payment_views.h"
#include "screens/table_order/table_order_tender_parts.h"

#include "widgets/pos_form_dialog.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class PosDecoratedField;
class PosNumericOnScreenKeyboard;
class QLabel;
class QLineEdit;

// Dinars with a second currency: the cashier types the foreign amount first; the dinars still due
// (rounded up to the 250 step) fill the dinars-received field until the cashier edits it, and the
// surplus and change follow every key. The payment query does the arithmetic.
class TableOrderDualCurrencyPaymentDialog : public PosFormDialog
{
    Q_OBJECT

public:
    // Amounts and rate start at 0 rather than unset, so a caller that leaves one out passes a real
    // zero.
    struct Inputs
    {
        double totalIqd = 0;
        QString unit;
        QString foreignLabel;
        QString foreignSymbol;
        double rate = 0;
        // Calling an empty std::function throws std::bad_function_call, so this has to be set
        // before an amount is formatted with it.
        std::function<QString(double)> formatAmount;
    };

    // Zeros are valid figures here; the absence of an answer is told by the empty optional around
    // the struct.
    struct Answer
    {
        double changeIqd = 0;
        double foreign = 0;
        double iqd = 0;
        double receivedIqd = 0;
    };

    // The due field has no value here, so it can't become the active one.
    enum class Field { foreign, receivedIqd };

    TableOrderDualCurrencyPaymentDialog(Inputs inputs, TableOrderTenderParts::Sizing sizing, QWidget *parent = nullptr);

    // Inputs comes by value, so the caller's own copy need not outlive the await; context is a
    // plain pointer.
    static QCoro::Task<std::optional<Answer>> show(QWidget *context, Inputs inputs);

    // An empty optional tells "no figure" apart from an amount of 0, so test it before
    // dereferencing.
    std::optional<double> foreignPaid() const;
    std::optional<double> receivedIqd() const;
    std::optional<double> dueIqd() const;
    DualCurrencyPreviewView preview() const;
    Field activeField() const { return m_activeField; }
    bool receivedEdited() const { return m_receivedEdited; }
    void submit();

    QLineEdit *foreignField() const { return m_foreign; }
    QLineEdit *dueField() const { return m_due; }
    QLineEdit *receivedField() const { return m_received; }
    PosDecoratedField *dueDecorated() const { return m_dueField; }
    PosDecoratedField *receivedDecorated() const { return m_receivedField; }
    PosNumericOnScreenKeyboard *pad() const { return m_pad; }
    QLabel *rateText() const { return m_rate; }
    QLabel *surplusNote() const { return m_surplus; }
    QLabel *changeValue() const { return m_changeValue; }
    QLabel *waivedNote() const { return m_waivedNote; }
    QLabel *shortNote() const { return m_shortNote; }
    PosStyledButton *confirmButton() const { return m_confirm; }
    PosStyledButton *cancelButton() const { return m_cancel; }

protected:
    // Qt calls this for objects the filter was installed on; returning true keeps the event from
    // the watched object.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class ChangeState { none, covered, shortOfTotal };

    void recalc();
    void onForeignChanged();
    void onReceivedChanged();
    void setActive(Field field);
    void refresh();
    QString iqdText(double amount) const;
    QString foreignFieldLabel() const;
    const char *changeRole(ChangeState state) const;
    QString receivedFieldLabel(const DualCurrencyPreviewView &p) const;

    Inputs m_inputs;
    std::optional<Answer> m_result;
    bool m_answered = false;
    Field m_activeField = Field::foreign;
    bool m_receivedEdited = false;
    bool m_filling = false;
    // A tap that moves the pad to the dinars received selects the filled-in due on its release.
    bool m_selectReceivedOnRelease = false;
    bool m_compact = false;

    // The public accessors return these pointers unchecked, null until they are assigned.
    QLabel *m_rate = nullptr;
    QLineEdit *m_foreign = nullptr;
    QLineEdit *m_due = nullptr;
    QLineEdit *m_received = nullptr;
    PosDecoratedField *m_foreignField = nullptr;
    PosDecoratedField *m_dueField = nullptr;
    PosDecoratedField *m_receivedField = nullptr;
    PosNumericOnScreenKeyboard *m_pad = nullptr;
    QLabel *m_surplus = nullptr;
    QLabel *m_changeValue = nullptr;
    QLabel *m_waivedNote = nullptr;
    QLabel *m_shortNote = nullptr;
    QLabel *m_noteRoom = nullptr;
    PosStyledButton *m_cancel = nullptr;
    PosStyledButton *m_confirm = nullptr;
};
