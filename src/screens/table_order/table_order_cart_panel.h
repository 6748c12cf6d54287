#pragma once

#include "screens/table_order/cart_line_list.h"
#include "screens/table_order/table_order_cart_footer.h"

#include <QWidget>

class PosElidedLabel;
class QLabel;
class QProgressBar;
class QScrollArea;
class TableOrderCartFooter;
class TableOrderScreen;

// The cart of the table-order screen: a header with the order's title and number, the line cards
// under a thin progress bar while a line change runs, and (later) the footer. It reads the
// screen's state and never writes it; the cards' controls call the screen's line actions, the
// footer's buttons its order actions.
class TableOrderCartPanel : public QWidget
{
    Q_OBJECT

public:
    TableOrderCartPanel(TableOrderScreen *screen, CartLineCardActions actions, QWidget *parent = nullptr);

    CartLineList *lineList() const { return m_list; }
    TableOrderCartFooter *footer() const { return m_footer; }
    QString titleText() const;
    // Empty when the order has no id.
    QString orderNumberText() const;
    bool progressShown() const;

    // The card facts of one line at this moment.
    CartLineCardFacts factsFor(qint64 lineId) const;

    // The body height below which a side cart's footer leaves its buttons to the toolbar.
    static constexpr int kStackedButtonsMinHeight = 600;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refreshHeader();
    // The footer's placement facts from the body's placement and this panel's width.
    void placeFooter();
    void fitFooter();

    TableOrderScreen *m_screen;
    PosElidedLabel *m_title;
    QLabel *m_number;
    QProgressBar *m_progress;
    CartLineList *m_list;
    TableOrderCartFooter *m_footer;
    QScrollArea *m_footerScroll;
    bool m_footerShrinks = false;
};
