#pragma once

#include "screens/table_order/cart_line_list.h"
#include "screens/table_order/table_order_cart_footer.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class PosElidedLabel;
class QLabel;
class QProgressBar;
class QScrollArea;
class TableOrderBody;
class TableOrderCartFooter;

// What the cart's header and progress bar show.
struct CartPanelState
{
    QString title;
    // None: the order has no id yet.
    std::optional<qint64> orderId;
    // A line change runs.
    bool lineBusy = false;

    bool operator==(const CartPanelState &) const = default;
};

// The cart of the table-order screen: a header with the order's title and number, the line cards
// under a thin progress bar while a line change runs, and the footer. It shows what it is given:
// the lines and their facts come from the sources, the header from showState(); the cards'
// controls call the given line actions, the footer reports its taps. Its footer's placement
// follows the body around it.
class TableOrderCartPanel : public QWidget
{
    Q_OBJECT

public:
    TableOrderCartPanel(const TableOrderBody *body, CartLineList::LinesSource lines, CartLineList::FactsSource facts,
                        CartLineCardActions actions, QWidget *parent = nullptr);

    void showState(const CartPanelState &state);
    // The order's lines changed: the cards follow at the next turn.
    void linesChanged();
    // A line change began or ended, or the cart's marks changed: the cards follow now.
    void cartChanged();

    CartLineList *lineList() const { return m_list; }
    TableOrderCartFooter *footer() const { return m_footer; }
    QString titleText() const;
    // Empty when the order has no id.
    QString orderNumberText() const;
    bool progressShown() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refreshHeader();
    // The footer's placement facts from the body's placement and this panel's width.
    void placeFooter();
    // The footer's height: its own while the lines can give way, down to the least that keeps its
    // buttons whole.
    void fitFooter();
    // Beside the menu: the footer at its natural height, the lines taking the rest.
    void fitFooterBeside(int room);
    // Beside the menu in a compact window: three whole lines, then the footer, tighter when it must
    // be and scrolling as a whole under its bar when even that is too tall.
    void fitFooterBesideLow(int room);
    // The footer shows `shown` of its height, scrolling under its bar when that is less.
    void showFooter(int shown);

    QPointer<const TableOrderBody> m_body;
    CartPanelState m_state;
    QWidget *m_header;
    PosElidedLabel *m_title;
    QLabel *m_number;
    QProgressBar *m_progress;
    CartLineList *m_list;
    TableOrderCartFooter *m_footer;
    QScrollArea *m_footerScroll;
    // Docked under the menu: the footer may scroll as a whole.
    bool m_footerShrinks = false;
    // Beside the menu in a compact window: the lines keep their share before the footer.
    bool m_besideLow = false;
    CartFooterMode m_footerMode;
};
