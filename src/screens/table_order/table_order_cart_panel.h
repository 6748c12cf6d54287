#pragma once

#include "screens/table_order/cart_line_list.h"

#include <QWidget>

class PosElidedLabel;
class QLabel;
class QProgressBar;
class TableOrderScreen;

// The cart of the table-order screen: a header with the order's title and number, the line cards
// under a thin progress bar while a line change runs, and (later) the footer. It reads the
// screen's state and never writes it; the cards' controls call the screen's line actions.
class TableOrderCartPanel : public QWidget
{
    Q_OBJECT

public:
    TableOrderCartPanel(TableOrderScreen *screen, CartLineCardActions actions, QWidget *parent = nullptr);

    CartLineList *lineList() const { return m_list; }
    QString titleText() const;
    // Empty when the order has no id.
    QString orderNumberText() const;
    bool progressShown() const;

    // The card facts of one line at this moment.
    CartLineCardFacts factsFor(qint64 lineId) const;

private:
    void refreshHeader();

    TableOrderScreen *m_screen;
    PosElidedLabel *m_title;
    QLabel *m_number;
    QProgressBar *m_progress;
    CartLineList *m_list;
};
