#pragma once

#include "domain/view_models/pos_report_views.h"

#include <QFrame>

class QVBoxLayout;

// The shift summary's drawer card: the cash the drawer should hold by currency, the debt, and the
// drawer's total in dinars. Hidden when there is nothing to show; drawn from the summary given.
class ShiftDrawerCard : public QFrame
{
    Q_OBJECT

public:
    struct State
    {
        ShiftFinancialView financial;
        QString currencySymbol;
        QString usdSymbol;
        QString eurSymbol;
    };

    explicit ShiftDrawerCard(QWidget *parent = nullptr);

    // Whether the card shows at all.
    static bool shows(const ShiftFinancialView &financial);
    // None hides the card.
    void showState(const std::optional<State> &state);

private:
    QVBoxLayout *m_column;
    QWidget *m_chips = nullptr;
    QWidget *m_total = nullptr;
};
