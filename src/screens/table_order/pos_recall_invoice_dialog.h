#pragma once

#include "widgets/pos_form_dialog.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class QLineEdit;

// Asks the number of a settled invoice to reopen; answers it as a whole number of at least 1.
// The field takes ASCII digits only, typed or pasted.
class PosRecallInvoiceDialog : public PosFormDialog
{
    Q_OBJECT

public:
    explicit PosRecallInvoiceDialog(QWidget *parent = nullptr);

    static QCoro::Task<std::optional<qint64>> show(QWidget *context);

    QLineEdit *numberField() const { return m_field; }
    PosStyledButton *cancelButton() const { return m_cancel; }
    PosStyledButton *recallButton() const { return m_recall; }

    void recall();

private:
    std::optional<qint64> m_result;
    QLineEdit *m_field;
    PosStyledButton *m_cancel;
    PosStyledButton *m_recall;
};
