#pragma once

#include "widgets/pos_form_dialog.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

struct VoidLineDialogResult
{
    double qty = 0;
    // Trimmed, at least 2 characters.
    QString reason;
};

// Asks how much of a line the kitchen already has is to be voided, and why. Sends nothing itself.
class VoidLineDialog : public PosFormDialog
{
    Q_OBJECT

public:
    VoidLineDialog(const QString &itemName, double lineQty, QWidget *parent = nullptr);

    // Opens the dialog over the context's window; the quantity and reason, or none when it was
    // cancelled or the window went away.
    static QCoro::Task<std::optional<VoidLineDialogResult>> show(QWidget *context, QString itemName, double lineQty);

    // The smallest quantity: 0.25, or the line quantity when that is less (a weight line).
    double lowerBound() const { return m_lower; }
    double chosenQty() const { return m_chosen; }
    bool isFullVoid() const { return m_chosen >= m_lineQty - 0.001; }
    QString qtyErrorText() const;
    QString reasonErrorText() const;

    QLineEdit *qtyField() const { return m_field; }
    QPlainTextEdit *reasonField() const { return m_reason; }
    QPushButton *minusButton() const { return m_minus; }
    QPushButton *plusButton() const { return m_plus; }
    // The number chips, then the all chip; a chip is checked while selected.
    const QList<PosStyledButton *> &presetChips() const { return m_chips; }
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }

    void setVoidQty(double value);
    void submit();

private:
    void onQtyTyped();
    void refreshSelection();
    static void showError(QLabel *label, const QString &text);

    double m_lineQty;
    double m_lower;
    double m_chosen;
    QList<double> m_chipValues;
    std::optional<VoidLineDialogResult> m_result;

    QLineEdit *m_field;
    PosStyledButton *m_minus;
    PosStyledButton *m_plus;
    QList<PosStyledButton *> m_chips;
    QLabel *m_qtyError;
    QPlainTextEdit *m_reason;
    QLabel *m_reasonError;
    PosStyledButton *m_cancel;
    PosStyledButton *m_confirm;
};
