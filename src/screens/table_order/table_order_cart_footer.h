#pragma once

#include "screens/table_order/table_order_toolbar_actions.h"

#include <QFrame>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class PosElidedLabel;
class PosStyledButton;
class QLabel;
class QVBoxLayout;
class TableOrderScreen;

// How the panel is placed, as the footer needs it.
struct CartFooterMode
{
    // The phone placement: totals and note tile, no buttons.
    bool phoneMode = false;
    // The buttons one per line (a compact layout or a cart narrower than 360).
    bool narrow = false;
    bool phonePrimary = false;
    // A side cart on a window too low for the buttons one per line and two order lines: the
    // buttons stay in the toolbar only, as on phones.
    bool withoutButtons = false;
    int verticalMargin = 12;

    bool operator==(const CartFooterMode &) const = default;
};

// The table note shown in the footer; a tap asks the screen for the note editor unless something
// runs.
class CartTableNoteTile : public QFrame
{
    Q_OBJECT

public:
    CartTableNoteTile(TableOrderScreen *screen, QWidget *parent = nullptr);

    // The trimmed note, or the hint when there is none.
    void refresh(int maxLines);
    QString shownText() const;
    bool showsHint() const { return m_hint; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    TableOrderScreen *m_screen;
    PosElidedLabel *m_text;
    bool m_hint = true;
};

// The cart's footer: the totals, the partial-print hint, the table-note tile and, outside the
// phone, the order buttons (cancel, settle, print, send to kitchen). The buttons start the screen's
// order actions; the footer only decides which exist, how they stand and when they are enabled.
class TableOrderCartFooter : public QFrame
{
    Q_OBJECT

public:
    TableOrderCartFooter(TableOrderScreen *screen, QWidget *parent = nullptr);

    void setMode(const CartFooterMode &mode);
    const CartFooterMode &mode() const { return m_mode; }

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

    // Reads everything again (the language or the screen's flags changed).
    void refreshAll();

signals:
    // The natural height may have changed.
    void contentChanged();

private:
    void refreshTotals();
    void refreshHint();
    void refreshNote();
    void refreshButtons();
    void rebuildButtons(const QList<TableOrderToolbarAction> &present, bool stacked);
    bool enabled(TableOrderToolbarAction action) const;

    TableOrderScreen *m_screen;
    CartFooterMode m_mode;
    QVBoxLayout *m_column;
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
};
