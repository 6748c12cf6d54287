#pragma once

#include "widgets/pos_styled_button.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class TableOrderDialog;

// Asks the number of a settled invoice to reopen; answers it as a whole number of at least 1.
// The field takes ASCII digits only, typed or pasted.
class PosRecallInvoiceDialog : public QWidget
{
    Q_OBJECT

public:
    explicit PosRecallInvoiceDialog(QWidget *parent = nullptr);
    ~PosRecallInvoiceDialog() override;

    static QCoro::Task<std::optional<qint64>> show(QWidget *context);

    QLineEdit *numberField() const { return m_field; }
    QString errorText() const;
    PosStyledButton *cancelButton() const { return m_cancel; }
    PosStyledButton *recallButton() const { return m_recall; }
    TableOrderDialog *frame() const { return m_frame; }

    void recall();

protected:
    bool event(QEvent *event) override;

private:
    void setError(const QString &text);

    std::optional<qint64> m_result;
    TableOrderDialog *m_frame = nullptr;
    QLineEdit *m_field;
    QLabel *m_error;
    QWidget *m_actions;
    PosStyledButton *m_cancel;
    PosStyledButton *m_recall;
};
