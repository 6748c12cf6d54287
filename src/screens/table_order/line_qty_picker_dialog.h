#pragma once

#include "widgets/pos_form_dialog.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;

// The dialog in which the cashier sets the quantity of one cart line: typed, stepped by one or
// picked from the presets, between the caller's minimum and 99. It knows nothing of orders.
class LineQtyPickerDialog : public PosFormDialog
{
    Q_OBJECT

public:
    // The minimum is at least 0.001 and the initial quantity at least the minimum.
    LineQtyPickerDialog(double initialQty, double minQty, QWidget *parent = nullptr);

    // Opens the dialog over the context's window; the confirmed quantity exactly as typed, or none
    // when it was cancelled or the window went away.
    static QCoro::Task<std::optional<double>> show(QWidget *context, double initialQty, double minQty);

    // The whole number when within 0.001 of one, else up to three decimals (2.0014 gives 2.001).
    static QString formatQty(double qty);
    // The presets 0.5, 1, 1.5, 2, 3, 4, 5, 6 not below the minimum.
    static QList<double> presetsFor(double minQty);

    double minQty() const { return m_min; }
    // The largest quantity: 99, or the minimum when that is higher (a line sent above 99).
    double maxQty() const { return m_max; }
    // The field read as a number, else the initial quantity.
    double currentValue() const;
    QString hintText() const;

    QLineEdit *field() const { return m_field; }
    QPushButton *minusButton() const { return m_minus; }
    QPushButton *plusButton() const { return m_plus; }
    const QList<PosStyledButton *> &presetChips() const { return m_chips; }
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }
    std::optional<double> result() const { return m_result; }

    void setQty(double value);
    void nudge(double delta);
    void confirm();

private:
    void refreshSteps();

    double m_initial;
    double m_min;
    double m_max;
    std::optional<double> m_result;

    QLabel *m_hint;
    QLineEdit *m_field;
    PosStyledButton *m_minus;
    PosStyledButton *m_plus;
    QList<PosStyledButton *> m_chips;
    PosStyledButton *m_cancel;
    PosStyledButton *m_confirm;
};
