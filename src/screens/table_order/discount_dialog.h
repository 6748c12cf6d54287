#pragma once

#include "widgets/pos_form_dialog.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>

class PosDecoratedField;
class QLineEdit;

struct DiscountDialogResult
{
    // "percent" or "fixed".
    QString type;
    // 0 removes the discount.
    double value = 0;
};

// The order discount: the kind by two chips and the value typed. Checks only that the text is a
// number; every limit is the order flow's.
class DiscountDialog : public PosFormDialog
{
    Q_OBJECT

public:
    DiscountDialog(const QString &initialType, double initialValue, QWidget *parent = nullptr);

    static QCoro::Task<std::optional<DiscountDialogResult>> show(QWidget *context, QString initialType,
                                                                 double initialValue);

    const QString &type() const { return m_type; }
    QLineEdit *valueField() const { return m_field; }
    PosStyledButton *percentChip() const { return m_percent; }
    PosStyledButton *fixedChip() const { return m_fixed; }
    PosStyledButton *cancelButton() const { return m_cancel; }
    PosStyledButton *removeButton() const { return m_remove; }
    PosStyledButton *applyButton() const { return m_apply; }

    void setType(const QString &type);
    void apply();

private:
    void finish(double value);

    QString m_type;
    std::optional<DiscountDialogResult> m_result;
    PosStyledButton *m_percent;
    PosStyledButton *m_fixed;
    QLineEdit *m_field;
    PosDecoratedField *m_decorated;
    PosStyledButton *m_cancel;
    PosStyledButton *m_remove;
    PosStyledButton *m_apply;
};
