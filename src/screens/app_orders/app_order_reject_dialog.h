#pragma once

#include "widgets/pos_form_dialog.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class PosPlainTextEdit;
class QPushButton;

// Asks why an online order is rejected: one optional reason of up to two lines. A tap beside it,
// Escape or "Cancel" closes it without an answer.
class AppOrderRejectDialog : public PosFormDialog
{
    Q_OBJECT

public:
    static constexpr int maxReasonLength = 500;

    explicit AppOrderRejectDialog(QWidget *parent = nullptr);

    // Opens the dialog over the opener's window; the typed text (untrimmed) once "Reject" is
    // tapped, none in every other case.
    static QCoro::Task<std::optional<QString>> ask(QWidget *opener, qint64 orderId);

    PosPlainTextEdit *reasonEdit() const { return m_reason; }
    QPushButton *cancelButton() const { return m_cancel; }
    PosStyledButton *rejectButton() const { return m_reject; }

private:
    PosPlainTextEdit *m_reason;
    PosStyledButton *m_cancel;
    PosStyledButton *m_reject;
};
