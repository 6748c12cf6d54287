#pragma once

#include <QFrame>
#include <QPointer>
#include <QWidget>

class MenuBrowserPanel;
class QLabel;
class QLineEdit;
class QToolButton;

// The menu browser's region of the table-order screen, around the screen's search field. The
// region is made once and moved between the body and the phone drawer, never recreated, so that
// its scroll position and the search text survive.
class TableOrderMenuRegion : public QFrame
{
    Q_OBJECT

public:
    TableOrderMenuRegion(QLineEdit *searchField, QWidget *parent = nullptr);

    MenuBrowserPanel *browser() const { return m_browser; }

private:
    MenuBrowserPanel *m_browser;
};

// The cart panel's region, in its side form or its bottom form.
class TableOrderCartRegion : public QFrame
{
    Q_OBJECT

public:
    explicit TableOrderCartRegion(QWidget *parent = nullptr);

    bool bottomForm() const { return m_bottomForm; }
    void setBottomForm(bool bottom) { m_bottomForm = bottom; }
    // The cart's content, made once the table's flow exists.
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }

private:
    bool m_bottomForm = false;
    QWidget *m_content = nullptr;
};

// The side drawer that holds the menu on phones: 340 wide (92 % of narrower windows than 360),
// a header with "order.openMenu" and a close button, a divider, then the menu. A tap beside it
// closes it.
class TableOrderMenuDrawer : public QWidget
{
    Q_OBJECT

public:
    explicit TableOrderMenuDrawer(QWidget *parent = nullptr);

    QWidget *panel() const { return m_panel; }
    QWidget *content() const { return m_content; }
    void open();
    void close();
    bool isOpen() const { return !isHidden(); }
    void retranslate();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QFrame *m_panel;
    QLabel *m_title;
    QToolButton *m_close;
    QWidget *m_content;
};

// The body of the ready face, arranged by its own size: on phones the cart alone (the menu in
// the drawer), below 760 the menu over the cart, otherwise the menu beside a cart of the layout's
// cart width.
class TableOrderBody : public QWidget
{
    Q_OBJECT

public:
    enum class Placement { phone, bottomCart, sideBySide };

    // The drawer covers `drawerHost` (the whole page) on phones.
    TableOrderBody(QLineEdit *searchField, QWidget *drawerHost, QWidget *parent = nullptr);

    Placement placement() const { return m_placement; }
    TableOrderMenuRegion *menuRegion() const { return m_menu; }
    TableOrderCartRegion *cartRegion() const { return m_cart; }
    TableOrderMenuDrawer *drawer() const { return m_drawer; }

    // Arranges the regions again for the current size.
    void rebuild();
    void openDrawer();
    void closeDrawer();
    bool drawerOpen() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    Placement m_placement = Placement::sideBySide;
    TableOrderMenuRegion *m_menu;
    TableOrderCartRegion *m_cart;
    TableOrderMenuDrawer *m_drawer;
};
