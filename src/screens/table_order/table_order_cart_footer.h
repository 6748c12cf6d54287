#pragma once

#include "screens/table_order/table_order_figures.h"
#include "screens/table_order/table_order_toolbar_actions.h"

#include <QFrame>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class PosElidedLabel;
class PosStyledButton;
class QLabel;
class QScrollArea;
class QVBoxLayout;

// How the panel is placed, as the footer needs it.
struct CartFooterMode
{
    // The phone placement: totals and note tile, no buttons.
    bool phoneMode = false;
    // The buttons one per line (a compact layout or a cart narrower than 360).
    bool narrow = false;
    bool phonePrimary = false;
    int verticalMargin = 12;
    // A low panel: smaller gaps, every row still there.
    bool tight = false;

    bool operator==(const CartFooterMode &) const = default;
};

// What the footer shows of the order and of the actor's rights at one moment.
struct CartFooterState
{
    QList<TableOrderFigures::TotalRow> totals;
    QString currencyUnit;
    // The partial-print hint under the totals.
    bool printHint = false;
    // The kitchen flow is on: the table-note tile exists.
    bool noteTile = true;
    // The order's note, trimmed; empty shows the tile's hint.
    QString tableNote;
    // The order buttons the actor may use, in their order; the placement may still hide them.
    QList<TableOrderToolbarAction> buttons;
    // Of those, the ones that may be tapped now.
    QList<TableOrderToolbarAction> enabledButtons;

    bool operator==(const CartFooterState &) const = default;
};

// The table note shown in the footer; a tap is reported, the screen decides whether it opens the
// note editor.
class CartTableNoteTile : public QFrame
{
    Q_OBJECT

public:
    explicit CartTableNoteTile(QWidget *parent = nullptr);

    // The trimmed note, or the hint when there is none.
    void showNote(const QString &note, int maxLines);
    QString shownText() const;
    bool showsHint() const { return m_hint; }

signals:
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    PosElidedLabel *m_text;
    bool m_hint = true;
};

// The cart's footer: the totals, the partial-print hint, the table-note tile and, outside the
// phone, the order buttons (cancel, settle, print, send to kitchen). It shows the state it is given
// in the placement it is given and reports taps; which buttons exist and when they are enabled is
// decided by whoever gives the state. Given less height than it needs, the totals and the note
// scroll above the buttons, which stay in sight.
class TableOrderCartFooter : public QFrame
{
    Q_OBJECT

public:
    explicit TableOrderCartFooter(QWidget *parent = nullptr);

    void showState(const CartFooterState &state);
    const CartFooterState &state() const { return m_state; }
    void setMode(const CartFooterMode &mode);
    const CartFooterMode &mode() const { return m_mode; }
    // A scroll bar of this width stands at the footer's end edge (0: none): it takes the place of
    // the inset there, so that the totals keep their width.
    void setBarBeside(int width);

    // "label=amount" per total row as shown, "—" for the divider.
    QStringList totalsShown() const;
    // Empty when the hint is not shown.
    QString hintText() const;
    // Null when not shown.
    CartTableNoteTile *noteTile() const;
    // Null when the button is not there.
    PosStyledButton *button(TableOrderToolbarAction action) const;
    // The buttons present, in their order.
    QList<TableOrderToolbarAction> buttonsShown() const;
    bool buttonsStacked() const { return m_stacked; }

    // The height that shows everything at the given width, and the least that still shows the
    // buttons whole under a strip of the totals.
    int naturalHeight(int width) const;
    int leastHeight(int width) const;
    // The natural height it would have in the loose or the tight form, from the form it stands in.
    int naturalHeightIn(bool tight, int width) const;
    // From the footer's top to the bottom of its grand total, as it stands.
    int totalsHeight() const;

signals:
    // The natural height may have changed.
    void contentChanged();
    // A button was tapped; the action runs at the next turn, after the tap has ended.
    void actionTapped(TableOrderToolbarAction action);
    // A disabled button that has a reason to give, tapped.
    void disabledActionTapped(TableOrderToolbarAction action);
    void tableNoteTapped();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The room between the footer's parts in a form.
    struct Gaps
    {
        int top;
        int bottom;
        int note;
        int buttons;
        int rows;
        int divider;
        int buttonRows;
    };
    Gaps gapsIn(bool tight) const;

    void refreshMargins();
    // Shows everything again (the language or the placement changed).
    void refreshAll();
    void refreshTotals();
    void refreshHint();
    void refreshNote();
    void refreshButtons();
    void rebuildButtons(const QList<TableOrderToolbarAction> &present, bool stacked);

    // The totals, hint and note at the given width of the footer.
    int upperHeight(int width) const;
    int buttonsHeight(int width) const;

    CartFooterState m_state;
    CartFooterMode m_mode;
    QVBoxLayout *m_column;
    QScrollArea *m_upperScroll;
    QWidget *m_upper;
    QWidget *m_totals;
    QLabel *m_hint;
    QWidget *m_noteGap;
    CartTableNoteTile *m_note;
    QWidget *m_buttonsGap;
    QWidget *m_buttons;
    QHash<TableOrderToolbarAction, PosStyledButton *> m_buttonFor;
    QList<TableOrderToolbarAction> m_present;
    bool m_stacked = false;
    bool m_builtOnce = false;
    int m_barBeside = 0;
};
