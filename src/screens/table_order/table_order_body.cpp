/*
 * Arranges the menu and the cart of the table-order page by the space the body has. Each resize
 * runs rebuild(), which takes a placement from PosLayout and sets the geometry by hand, since the
 * body itself has no layout. The one menu region is a child of either the body or the drawer's
 * content, and changes parent when the page enters or leaves the phone placement. The drawer is an
 * overlay on a separate host widget, follows that host's size through an event filter, and opens
 * only in the phone placement.
 */
#include "screens/table_order/table_order_body.h"

#include "l10n/pos_locale_controller.h"
#include "screens/table_order/menu/menu_browser_panel.h"
#include "theme/pos_color_role.h"
#include "theme/pos_layout.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "util/pos_money_text.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

TableOrderMenuRegion::TableOrderMenuRegion(QLineEdit *searchField, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("menuPanel"));
    setPosRole(this, PosRoles::orderRegion);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(PosPadding::none);
    // The search field lives with the menu, wherever the menu is shown.
    m_browser = new MenuBrowserPanel(searchField, &PosMoneyText::grouped, this);
    column->addWidget(m_browser);
}

TableOrderCartRegion::TableOrderCartRegion(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("cartPanel"));
    setPosRole(this, PosRoles::settingsPanel);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(PosPadding::none);
    column->setSpacing(PosSpace::none);
}

// Replaces and deletes the previous content; deleting it also takes it out of the layout. Pass a
// new widget and never the one already shown, because the old one is deleted before the new one is
// added.
void TableOrderCartRegion::setContent(QWidget *content)
{
    delete m_content;
    m_content = content;
    layout()->addWidget(content);
}

TableOrderMenuDrawer::TableOrderMenuDrawer(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("menuDrawer"));
    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("menuDrawerPanel"));
    setPosRole(m_panel, PosRoles::orderDrawer);
    auto *column = new QVBoxLayout(m_panel);
    column->setContentsMargins(PosPadding::none);
    column->setSpacing(PosSpace::none);
    auto *header = new QWidget(m_panel);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(PosPadding::drawerHeader);
    m_title = PosKit::label(QString(), PosRoles::orderDrawerTitle, header);
    m_title->setObjectName(QStringLiteral("menuDrawerTitle"));
    headerRow->addWidget(m_title, 1);
    m_close = PosKit::iconButton(PosIcons::close, posRoleColor(PosColorRole::mutedText), 22, QString(), header);
    m_close->setObjectName(QStringLiteral("menuDrawerClose"));
    connect(m_close, &QToolButton::clicked, this, [this] { close(); });
    headerRow->addWidget(m_close);
    column->addWidget(header);
    auto *divider = new QFrame(m_panel);
    setPosRole(divider, PosRoles::orderDivider);
    divider->setFixedHeight(PosLine::hairline);
    column->addWidget(divider);
    m_content = new QWidget(m_panel);
    m_content->setObjectName(QStringLiteral("menuDrawerContent"));
    auto *contentBox = new QVBoxLayout(m_content);
    contentBox->setContentsMargins(PosPadding::none);
    column->addWidget(m_content, 1);
    // Must come after the title and the close button exist, as it sets the texts of both.
    retranslate();
    if (parent)
        parent->installEventFilter(this);
    // An explicit hide keeps Qt from showing this child together with its parent, and makes
    // isOpen() start as false.
    hide();
}

void TableOrderMenuDrawer::retranslate()
{
    const PosL10n &l10n = posL10n();
    m_title->setText(l10n.t(QStringLiteral("order.openMenu")));
    m_close->setToolTip(l10n.t(QStringLiteral("common.close")));
}

// Placed anew on each opening, because resizes of the host are ignored while the drawer is closed.
// Raising puts it over siblings that were added to the host later.
void TableOrderMenuDrawer::open()
{
    place();
    show();
    raise();
}

void TableOrderMenuDrawer::close()
{
    hide();
}

// Covers the whole host and sets the panel at its start edge. A host 400 wide gives a panel of
// 340, at x = 0 or, right to left, at x = 60; a host 320 wide gives floor(294.4) = 294.
void TableOrderMenuDrawer::place()
{
    QWidget *host = parentWidget();
    if (!host)
        return;
    setGeometry(host->rect());
    const int width = host->width() >= 360 ? 340 : int(std::floor(host->width() * 0.92));
    // The drawer comes from the start side.
    m_panel->setGeometry(QStyle::visualRect(layoutDirection(), rect(), QRect(0, 0, width, height())));
}

// Only watches the host and hands the event on, so the host still handles its own resize.
bool TableOrderMenuDrawer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && isOpen())
        place();
    return QWidget::eventFilter(watched, event);
}

// A press on the panel that no child of it accepts also arrives here, hence the test against the
// panel's area. The press is not passed to the base class, so it stays accepted and does not reach
// the page below.
void TableOrderMenuDrawer::mousePressEvent(QMouseEvent *event)
{
    if (!m_panel->geometry().contains(event->position().toPoint()))
        close();
}

void TableOrderMenuDrawer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The page under the drawer, dimmed in the ink colour.
    painter.fillRect(rect(), posRoleColor(PosColorRole::text, 0.45));
}

// The drawer becomes a child of the host, not of the body, so that it can cover more than the
// body's area. The menu starts in the body; the first rebuild in phone size moves it.
TableOrderBody::TableOrderBody(QLineEdit *searchField, QWidget *drawerHost, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("orderBody"));
    m_menu = new TableOrderMenuRegion(searchField, this);
    m_cart = new TableOrderCartRegion(this);
    m_drawer = new TableOrderMenuDrawer(drawerHost);
}

void TableOrderBody::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    rebuild();
}

void TableOrderBody::rebuild()
{
    m_drawer->retranslate();
    const PosLayout layout = PosLayout::fromConstraints(width(), height());
    // The phone test comes first and wins even where the layout would also ask for a bottom cart.
    const Placement placement = layout.isPhone()        ? Placement::phone
                                : layout.useBottomCart() ? Placement::bottomCart
                                                         : Placement::sideBySide;
    m_placement = placement;
    if (placement == Placement::phone) {
        // Moves the menu only when it is not there yet, so a resize within the phone placement
        // leaves it and an open drawer untouched. Changing the parent hides a widget, which is why
        // show() follows.
        if (m_menu->parentWidget() != m_drawer->content()) {
            m_menu->setParent(m_drawer->content());
            m_drawer->content()->layout()->addWidget(m_menu);
            m_menu->show();
        }
        m_cart->setBottomForm(true);
        m_cart->setGeometry(rect());
        return;
    }
    // Closed before the menu is taken out, so no empty drawer stays over the page.
    m_drawer->close();
    if (m_menu->parentWidget() != this) {
        m_drawer->content()->layout()->removeWidget(m_menu);
        m_menu->setParent(this);
        m_menu->show();
    }
    if (placement == Placement::bottomCart) {
        // The cart's height is capped at the body's, so the menu's height never goes below 0. A
        // body 600 high with a cart panel of 260 leaves 340 for the menu.
        const int cartHeight = std::min(height(), int(std::round(layout.cartPanelHeight())));
        m_cart->setBottomForm(true);
        m_menu->setGeometry(0, 0, width(), height() - cartHeight);
        m_cart->setGeometry(0, height() - cartHeight, width(), cartHeight);
        return;
    }
    // In a body 1000 wide with a cart of 380 the menu takes x = 0 to 620 and the cart the rest;
    // right to left, the cart stands at 0 and the menu at 380.
    const int cartWidth = std::min(width(), int(std::round(layout.cartWidth())));
    m_cart->setBottomForm(false);
    // Reading order: the menu, then the cart (on the left in right-to-left pages).
    const QRect menuBox(0, 0, width() - cartWidth, height());
    const QRect cartBox(width() - cartWidth, 0, cartWidth, height());
    m_menu->setGeometry(QStyle::visualRect(layoutDirection(), rect(), menuBox));
    m_cart->setGeometry(QStyle::visualRect(layoutDirection(), rect(), cartBox));
}

// Ignored outside the phone placement, where the menu is in the body and the drawer would have
// nothing to show.
void TableOrderBody::openDrawer()
{
    if (m_placement == Placement::phone)
        m_drawer->open();
}

void TableOrderBody::closeDrawer()
{
    m_drawer->close();
}

bool TableOrderBody::drawerOpen() const
{
    return m_drawer->isOpen();
}

#include "moc_table_order_body.cpp"
