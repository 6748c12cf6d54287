#pragma once

#include "screens/table_order/table_order_toolbar_actions.h"
#include "widgets/pos_scroll_strip.h"

#include <QFrame>
#include <QHash>
#include <QPointer>
#include <QSize>
#include <QString>

#include <optional>

class PosElidedLabel;
class PosLanguageButton;
class QLabel;
class TableOrderToolbarButton;
class TableOrderToolbarGuestsSegment;
class TableOrderToolbarStrip;
class TableOrderToolbarUserSegment;

// The table segment of the toolbar: the raw label on an accent red square, the table's display
// text, the order number and, in the wide form, the display text once more in small grey.
class TableOrderTableSegment : public QFrame
{
    Q_OBJECT

public:
    explicit TableOrderTableSegment(QWidget *parent = nullptr);

    void update(const QString &rawLabel, const QString &displayText, std::optional<qint64> orderId, bool compact);

    PosElidedLabel *badgeText() const { return m_badgeText; }
    PosElidedLabel *title() const { return m_title; }
    QLabel *orderNumber() const { return m_orderNumber; }
    PosElidedLabel *subtitle() const { return m_subtitle; }

private:
    QFrame *m_badge;
    PosElidedLabel *m_badgeText;
    PosElidedLabel *m_title;
    QLabel *m_orderNumber;
    PosElidedLabel *m_subtitle;
};

// What the toolbar shows at one moment.
struct OrderToolbarState
{
    // The page's size: the toolbar's form and widths follow the window, not the toolbar.
    QSize pageSize;
    // The actions' conditions; the user segment shows the actor of its rights.
    TableOrderToolbarFacts facts;
    QString tableLabel;
    QString tableDisplayText;
    std::optional<qint64> orderId;
};

// The table-order screen's toolbar: the start strip (back, language, table, user; on phones back,
// menu, table, language in an upper row), the action strip that scrolls and shows its last
// controls first, and the busy mark. Controls are built once and change in place; the start strip
// is laid out again when the window changes between the phone and the wide form. It shows the
// state it is given and reports taps.
class TableOrderScreenToolbar : public QFrame
{
    Q_OBJECT

public:
    explicit TableOrderScreenToolbar(QWidget *parent = nullptr);

    // Shows the state; `arrange` first lays the toolbar out for the page's size when its form
    // changed (or was never laid out).
    void showState(const OrderToolbarState &state, bool arrange = false);

    bool isPhoneForm() const { return m_phone; }
    TableOrderToolbarButton *backButton() const { return m_back; }
    TableOrderToolbarButton *menuButton() const { return m_openMenu; }
    PosLanguageButton *languageButton() const { return m_language; }
    TableOrderTableSegment *tableSegment() const { return m_table; }
    TableOrderToolbarUserSegment *userSegment() const { return m_user; }
    TableOrderToolbarButton *actionButton(TableOrderToolbarAction action) const;
    TableOrderToolbarGuestsSegment *guests() const { return m_guests; }
    QWidget *busyMark() const { return m_busy; }
    PosScrollStrip *actionStrip() const { return m_actionScroll; }
    QWidget *startStrip() const;

signals:
    void backTapped();
    void menuTapped();
    // Only an enabled control reports; the action's conditions are checked again where it runs.
    void actionTapped(TableOrderToolbarAction action);
    // A shown control the order's state forbids, tapped: the screen says why.
    void disabledActionTapped(TableOrderToolbarAction action);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void arrange(bool phone);
    void refreshStart();
    // The action strip, guests and busy mark.
    void refreshActions();
    // The strip shows its last controls first: the room beside the first of them shown whole
    // goes to the guests, so that no control stands cut under the chevron.
    void fitGuests();

    OrderToolbarState m_state;
    bool m_phone = false;
    bool m_arranged = false;
    int m_sizeClass = -1;
    TableOrderToolbarButton *m_back;
    TableOrderToolbarButton *m_openMenu;
    QWidget *m_languageBox;
    PosLanguageButton *m_language;
    TableOrderTableSegment *m_table;
    TableOrderToolbarUserSegment *m_user = nullptr;
    QHash<TableOrderToolbarAction, TableOrderToolbarButton *> m_actions;
    TableOrderToolbarGuestsSegment *m_guests;
    QFrame *m_busy;
    PosScrollStrip *m_actionScroll;
    QWidget *m_actionRow;
    QPointer<QWidget> m_arrangement;
};
