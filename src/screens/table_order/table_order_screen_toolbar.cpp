/*
 * Draws the order screen's toolbar from a state handed in whole, and turns taps into signals. The
 * constructors build the lasting controls without placing them. showState then stores the state,
 * lets arrange place the controls when the page's form calls for it, and has refreshStart and
 * refreshActions push texts, widths and tap handlers into them. These steps read the stored state
 * and the form of the last arrangement, so both must be in place before any refresh. An event
 * filter keeps the width of the guests segment fitted to the action strip between two states.
 */
#include "screens/table_order/table_order_screen_toolbar.h"

#include "l10n/pos_locale_controller.h"
#include "screens/table_order/table_order_toolbar.h"
#include "theme/pos_color_role.h"
#include "theme/pos_layout.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_elided_label.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_language_button.h"
#include "widgets/pos_progress_ring.h"
#include "widgets/pos_scroll_strip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// Builds the labels empty; margins, badge size and the roles that depend on the form come with the
// first update. The stretches at both ends of the column keep its lines vertically centred,
// however many of them are shown.
TableOrderTableSegment::TableOrderTableSegment(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("toolbar.table"));
    setPosRole(this, PosRoles::tableSegment);
    auto *row = new QHBoxLayout(this);
    row->setSpacing(PosSpace::small);
    m_badge = new QFrame(this);
    m_badge->setObjectName(QStringLiteral("badge"));
    setPosRole(m_badge, PosRoles::tableBadge);
    auto *badgeBox = new QHBoxLayout(m_badge);
    badgeBox->setContentsMargins(PosPadding::badgeSides);
    // Labels and names come from the floor plan: drawn as plain text.
    m_badgeText = new PosElidedLabel(QString(), 1, m_badge);
    m_badgeText->setObjectName(QStringLiteral("badgeText"));
    m_badgeText->setHorizontalAlignment(Qt::AlignHCenter);
    badgeBox->addWidget(m_badgeText, 1, Qt::AlignVCenter);
    row->addWidget(m_badge, 0, Qt::AlignVCenter);
    auto *column = new QVBoxLayout;
    column->setSpacing(PosSpace::none);
    column->addStretch(1);
    m_title = new PosElidedLabel(QString(), 1, this);
    m_title->setObjectName(QStringLiteral("title"));
    column->addWidget(m_title);
    m_orderNumber = PosKit::label(QString(), PosRoles::tableOrderNumber, this);
    m_orderNumber->setObjectName(QStringLiteral("orderNumber"));
    column->addWidget(m_orderNumber);
    m_subtitle = new PosElidedLabel(QString(), 1, this);
    m_subtitle->setObjectName(QStringLiteral("subtitle"));
    setPosRole(m_subtitle, PosRoles::tableSubtitle);
    column->addWidget(m_subtitle);
    column->addStretch(1);
    row->addLayout(column, 1);
}

// Takes over all texts and sizes at once, so a change of form needs no rebuilding. The name hides
// QWidget::update for callers of this type: a plain repaint has to be asked for as
// QWidget::update.
void TableOrderTableSegment::update(const QString &rawLabel, const QString &displayText, std::optional<qint64> orderId,
                                    bool compact)
{
    const int inset = compact ? PosSpace::snug : PosSpace::regular;
    layout()->setContentsMargins(inset, 0, inset, 0);
    const int side = compact ? PosOrderSize::tableBadgeCompact : PosOrderSize::tableBadge;
    m_badge->setFixedSize(side, side);
    setPosRole(m_badgeText, compact ? PosRoles::tableBadgeTextCompact : PosRoles::tableBadgeText);
    m_badgeText->setText(rawLabel.trimmed());
    setPosRole(m_title, compact ? PosRoles::tableTitleCompact : PosRoles::tableTitle);
    m_title->setText(displayText);
    // An order id of 42 reads "#42". Without an order the text is emptied and the label hidden, so
    // that it leaves no gap under the title.
    m_orderNumber->setText(orderId ? QStringLiteral("#") + QString::number(*orderId) : QString());
    PosKit::setShown(m_orderNumber, orderId.has_value());
    m_subtitle->setText(displayText);
    // The subtitle repeated the title word for word: never shown.
    PosKit::setShown(m_subtitle, false);
}

// The kept controls become children of the toolbar, but the toolbar itself has no layout until
// arrange makes one. Texts, icons and handlers are missing too until the first showState.
TableOrderScreenToolbar::TableOrderScreenToolbar(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("orderToolbar"));
    setPosRole(this, PosRoles::orderToolbar);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    m_back = new TableOrderToolbarButton({}, this);
    m_back->setObjectName(QStringLiteral("toolbar.back"));
    m_openMenu = new TableOrderToolbarButton({}, this);
    m_openMenu->setObjectName(QStringLiteral("toolbar.openMenu"));
    // The style sheet sizes icon buttons; the box holds the segment's width.
    m_languageBox = new QWidget(this);
    m_languageBox->setObjectName(QStringLiteral("toolbar.languageBox"));
    auto *languageRow = new QHBoxLayout(m_languageBox);
    languageRow->setContentsMargins(PosPadding::none);
    m_language = new PosLanguageButton(m_languageBox);
    m_language->setObjectName(QStringLiteral("toolbar.language"));
    languageRow->addWidget(m_language, 0, Qt::AlignCenter);
    m_table = new TableOrderTableSegment(this);

    // Scrolls under a finger or the wheel when the window is too narrow for every action, with a
    // chevron at the edge beyond which more lie.
    m_actionScroll = new PosScrollStrip(this);
    m_actionScroll->setObjectName(QStringLiteral("toolbar.actions"));
    m_actionRow = new QWidget;
    m_actionRow->setObjectName(QStringLiteral("toolbar.actionRow"));
    auto *actionRow = new QHBoxLayout(m_actionRow);
    actionRow->setContentsMargins(PosPadding::none);
    actionRow->setSpacing(PosLine::hairline);
    // Anchored at the end of the reading direction: the space goes before the controls.
    actionRow->addStretch(1);
    // Default facts serve here only to list the controls and their object names. refreshActions
    // later looks each one up by its action and uses the pointer directly, so controls() has to
    // list the same actions whatever the facts are.
    for (const TableOrderToolbarControl &c : TableOrderToolbarActions::controls({})) {
        // This entry stands for the whole guests segment, which is made after the loop and so sits
        // last in the row.
        if (c.action == TableOrderToolbarAction::guestsPlus)
            continue;
        auto *button = new TableOrderToolbarButton({}, m_actionRow);
        button->setObjectName(c.objectName());
        // The width stays at what the button asks for, while the height fills the row, whose
        // height arrange fixes.
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        m_actions.insert(c.action, button);
        actionRow->addWidget(button);
    }
    m_guests = new TableOrderToolbarGuestsSegment({}, m_actionRow);
    m_guests->setObjectName(QStringLiteral("toolbar.guests"));
    actionRow->addWidget(m_guests);
    m_actionScroll->setRow(m_actionRow);
    // Two things can upset the guests' fitted width between refreshes: a new strip width and new
    // content in the guests segment. The filter watches both objects for them.
    m_actionScroll->installEventFilter(this);
    m_guests->installEventFilter(this);
    // The last controls are visible first, and again whenever the strip's range changes.
    connect(m_actionScroll->horizontalScrollBar(), &QScrollBar::rangeChanged, this,
            [this](int, int max) { m_actionScroll->horizontalScrollBar()->setValue(max); });

    m_busy = new QFrame(this);
    m_busy->setObjectName(QStringLiteral("toolbar.busy"));
    setPosRole(m_busy, PosRoles::orderBusyBox);
    m_busy->setFixedWidth(PosOrderSize::busyBox);
    auto *busyBox = new QVBoxLayout(m_busy);
    busyBox->setContentsMargins(PosPadding::none);
    busyBox->addWidget(new PosProgressRing(18, posRoleColor(PosColorRole::accent), 2, m_busy), 0, Qt::AlignCenter);
}

// Null for an action without a button of its own, such as guestsPlus, which lives in the guests
// segment.
TableOrderToolbarButton *TableOrderScreenToolbar::actionButton(TableOrderToolbarAction action) const
{
    return m_actions.value(action);
}

// Looked up by name because each arrangement makes a new strip; a stored pointer would dangle
// after the next one. Null before the first arrangement.
QWidget *TableOrderScreenToolbar::startStrip() const
{
    return findChild<TableOrderToolbarStrip *>(QStringLiteral("toolbar.start"));
}

// The state is stored first because the steps below read it from the member. Without arrangeFirst
// the form stays as it was, even if the page size now suggests another one; widths computed in the
// refreshes still follow the new size.
void TableOrderScreenToolbar::showState(const OrderToolbarState &state, bool arrangeFirst)
{
    m_state = state;
    if (arrangeFirst) {
        const PosLayout layout(m_state.pageSize.width(), m_state.pageSize.height());
        const bool phone = layout.isPhone();
        const int sizeClass = int(layout.sizeClass());
        // The size class counts beside the phone form because arrange also fixes heights and
        // segment widths, which can differ between two wide windows. An unchanged form and class
        // skip the rebuilding.
        if (!m_arranged || phone != m_phone || sizeClass != m_sizeClass) {
            m_sizeClass = sizeClass;
            arrange(phone);
        }
    }
    refreshStart();
    refreshActions();
}

// Works in a strict order: save the lasting controls, delete the old containers, then build new
// ones around the controls. It leaves labels and the busy mark's visibility to the refreshes,
// which showState runs right after.
void TableOrderScreenToolbar::arrange(bool phone)
{
    m_phone = phone;
    m_arranged = true;
    const PosLayout layout(m_state.pageSize.width(), m_state.pageSize.height());
    // The kept controls leave the old arrangement before it goes.
    for (QWidget *kept : QList<QWidget *>{m_back, m_openMenu, m_languageBox, m_table, m_actionScroll, m_busy})
        kept->setParent(this);
    // The user segment is not among the kept controls: its name, role and width go in through its
    // constructor, so each wide arrangement makes a new one. The pointer is cleared so that
    // userSegment() gives null in the phone form.
    delete m_user;
    m_user = nullptr;
    // Takes the old strip, divider and rows with it, and would take the kept controls too had they
    // not been moved out above. On the first call the pointer is null and the delete does nothing.
    delete m_arrangement.data();
    // A widget accepts a new layout only once the old one is gone. The qualified name is needed
    // because the local variable layout hides the method.
    delete QFrame::layout();

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(PosPadding::lineBelow); // the line below is the frame's
    outer->setSpacing(PosSpace::none);
    auto *arrangement = new QWidget(this);
    m_arrangement = arrangement;
    outer->addWidget(arrangement);
    setFixedHeight(int(layout.orderToolbarHeight()));
    // The action strip: 58 high with the line below, 52 under the phone's upper row.
    const int below = PosPadding::lineBelow.bottom();
    const int stripHeight = phone ? int(layout.orderToolbarHeight()) - PosTap::large - below
                                  : int(layout.orderToolbarHeight()) - below;
    m_actionScroll->setFixedHeight(stripHeight);
    m_actionRow->setFixedHeight(stripHeight);

    const PosPermissions &perms = m_state.facts.perms;
    if (!phone) {
        m_user = new TableOrderToolbarUserSegment(perms.displayName(), perms.role(), layout.toolbarUserSegmentWidth());
        m_user->setObjectName(QStringLiteral("toolbar.user"));
        m_table->setFixedWidth(int(layout.toolbarTableSegmentWidth()));
        // Fixing the width sets both its minimum and maximum. Lifting the minimum again leaves the
        // width as an upper bound, so the segment can shrink in a tight window.
        m_table->setMinimumWidth(0);
        m_languageBox->setFixedWidth(PosOrderSize::languageSegment);
        auto *strip = new TableOrderToolbarStrip({m_back, m_languageBox, m_table, m_user}, arrangement);
        strip->setObjectName(QStringLiteral("toolbar.start"));
        auto *row = new QHBoxLayout(arrangement);
        row->setContentsMargins(PosPadding::none);
        row->setSpacing(PosSpace::none);
        row->addWidget(strip, 0);
        auto *divider = new QFrame(arrangement);
        divider->setObjectName(QStringLiteral("toolbar.divider"));
        setPosRole(divider, PosRoles::orderDivider);
        divider->setFixedWidth(PosLine::hairline);
        row->addWidget(divider);
        m_actionScroll->setParent(arrangement);
        // The action strip takes the width the start strip, the divider and the busy mark leave,
        // and scrolls its row within it.
        row->addWidget(m_actionScroll, 1);
        m_busy->setParent(arrangement);
        row->addWidget(m_busy);
        // The menu button has no place in the wide form. It remains a direct child of the toolbar
        // outside any layout, so it has to be hidden or it could lie over the other controls.
        PosKit::setShown(m_openMenu, false);
        PosKit::setShown(m_actionScroll, true);
    } else {
        // Undoes the width limit a wide arrangement may have left on the segment, which would
        // otherwise stop it from filling the row.
        m_table->setMinimumWidth(0);
        m_table->setMaximumWidth(QWIDGETSIZE_MAX);
        m_languageBox->setFixedWidth(PosTap::minimum);
        auto *column = new QVBoxLayout(arrangement);
        column->setContentsMargins(PosPadding::none);
        column->setSpacing(PosSpace::none);
        auto *upper = new QFrame(arrangement);
        upper->setObjectName(QStringLiteral("toolbar.upperRow"));
        setPosRole(upper, PosRoles::orderToolbarRow);
        upper->setFixedHeight(PosTap::large);
        auto *upperBox = new QHBoxLayout(upper);
        upperBox->setContentsMargins(PosPadding::lineBelow);
        // The stretch set below casts the strip's layout without a check, so the strip must keep
        // using a QBoxLayout.
        auto *strip = new TableOrderToolbarStrip({m_back, m_openMenu, m_table, m_languageBox}, upper);
        strip->setObjectName(QStringLiteral("toolbar.start"));
        // The table segment takes the width the others leave.
        static_cast<QBoxLayout *>(strip->layout())->setStretchFactor(m_table, 1000);
        upperBox->addWidget(strip);
        column->addWidget(upper);
        auto *lower = new QWidget(arrangement);
        auto *lowerBox = new QHBoxLayout(lower);
        lowerBox->setContentsMargins(PosPadding::none);
        lowerBox->setSpacing(PosSpace::none);
        m_actionScroll->setParent(lower);
        lowerBox->addWidget(m_actionScroll, 1);
        m_busy->setParent(lower);
        lowerBox->addWidget(m_busy);
        column->addWidget(lower, 1);
        // Changing a widget's parent hides it, so the moved controls have to be shown again
        // explicitly.
        PosKit::setShown(m_openMenu, true);
        PosKit::setShown(m_actionScroll, true);
    }
    // A child created after its parent became visible stays hidden until it is shown.
    arrangement->show();
}

// Does nothing before the first arrangement, as the form that decides the sizes is not known yet.
// The labels are translated anew on each call, so a language change needs only another showState.
void TableOrderScreenToolbar::refreshStart()
{
    if (!m_arranged)
        return;
    const PosL10n &l10n = posL10n();
    const PosLayout layout(m_state.pageSize.width(), m_state.pageSize.height());
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    TableOrderToolbarButton::Options back;
    // Back points against the reading direction, so right-to-left layouts use the arrow that
    // points right.
    back.icon = rtl ? PosIcons::arrowForward : PosIcons::arrowBack;
    back.label = l10n.t(QStringLiteral("common.back"));
    back.width = layout.toolbarBackButtonWidth();
    back.phone = m_phone;
    back.onTap = [this] { emit backTapped(); };
    m_back->setOptions(back);
    TableOrderToolbarButton::Options menu;
    menu.icon = PosIcons::menu;
    menu.label = l10n.t(QStringLiteral("order.openMenu"));
    menu.primary = true;
    menu.width = layout.toolbarActionButtonWidth();
    // Fixed to true because this button is shown in the phone form only.
    menu.phone = true;
    menu.onTap = [this] { emit menuTapped(); };
    m_openMenu->setOptions(menu);
    m_table->update(m_state.tableLabel, m_state.tableDisplayText, m_state.orderId, m_phone);
}

// Recomputes each control's options from the facts instead of patching the previous ones, so no
// handler or mark of an earlier state survives.
void TableOrderScreenToolbar::refreshActions()
{
    const PosL10n &l10n = posL10n();
    const PosLayout layout(m_state.pageSize.width(), m_state.pageSize.height());
    const TableOrderToolbarFacts &facts = m_state.facts;
    // The action is captured by value: the handler outlives the loop that made it.
    const auto tapFor = [this](TableOrderToolbarAction action) {
        return [this, action] { emit actionTapped(action); };
    };
    for (const TableOrderToolbarControl &c : TableOrderToolbarActions::controls(facts)) {
        if (c.action == TableOrderToolbarAction::guestsPlus) {
            TableOrderToolbarGuestsSegment::Options guests;
            guests.count = facts.guestCount;
            guests.enabled = c.enabled;
            // An 800-wide window has room at the strip's end for the guests with Settle and Send
            // only without the caption.
            guests.phone = m_phone || layout.isCompact();
            // Each half is judged on its own, so plus can work while minus has no handler, and the
            // other way round.
            if (TableOrderToolbarActions::allowed(TableOrderToolbarAction::guestsMinus, facts))
                guests.onMinus = tapFor(TableOrderToolbarAction::guestsMinus);
            if (TableOrderToolbarActions::allowed(TableOrderToolbarAction::guestsPlus, facts))
                guests.onPlus = tapFor(TableOrderToolbarAction::guestsPlus);
            m_guests->setOptions(guests);
            PosKit::setShown(m_guests, c.shown);
            continue;
        }
        TableOrderToolbarButton *button = m_actions.value(c.action);
        TableOrderToolbarButton::Options o;
        o.icon = c.icon;
        o.label = l10n.t(c.labelKey);
        o.enabled = c.enabled;
        o.primary = c.primary;
        o.danger = c.danger;
        o.kitchenAccent = c.kitchenAccent;
        o.active = c.active;
        o.width = layout.toolbarActionButtonWidth();
        o.phone = m_phone;
        // Three outcomes: an enabled control reports its action, a disabled one with a reason
        // reports the refused tap, and a disabled one without a reason gets no handler at all.
        if (c.enabled)
            o.onTap = tapFor(c.action);
        else if (!TableOrderToolbarActions::disabledReason(c.action, facts).isEmpty())
            o.onDisabledTap = [this, action = c.action] { emit disabledActionTapped(action); };
        button->setOptions(o);
        PosKit::setShown(button, c.shown);
    }
    PosKit::setShown(m_busy, facts.busy || facts.waiting);
    // Comes last because it measures the controls, whose labels and visibility were settled just
    // above.
    fitGuests();
}

// Only observes: the event goes on to the base class and from there to the watched widget as
// usual.
bool TableOrderScreenToolbar::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_actionScroll && event->type() == QEvent::Resize)
        || (watched == m_guests && event->type() == QEvent::LayoutRequest))
        fitGuests();
    return QFrame::eventFilter(watched, event);
}

// Say the guests need 100, the spacing is 1, the strip is 400 wide with signs of 20, and four
// other controls take 90 each. The total of 464 overflows, leaving 360 between the signs. From the
// end, two controls fit (100, 191, 282) and a third would reach 373, so the spare 78 goes to the
// guests. Their minimum becomes 178, and the second control then starts exactly at the edge of the
// free room.
void TableOrderScreenToolbar::fitGuests()
{
    // Measured from the size hint, not the current width, which may already include the extra room
    // of an earlier call.
    const int own = m_guests->sizeHint().width();
    if (m_guests->isHidden()) {
        m_guests->setMinimumWidth(0);
        return;
    }
    const QLayout *row = m_actionRow->layout();
    const int spacing = row->spacing();
    // The controls before the guests, from the end of the strip.
    QList<int> widths;
    int all = own;
    for (int i = row->count() - 1; i >= 0; --i) {
        QWidget *control = row->itemAt(i)->widget();
        // The leading stretch is an item without a widget and is skipped. isHidden tells whether a
        // control was hidden on purpose, so the sum is also right before the window is on screen.
        if (!control || control == m_guests || control->isHidden())
            continue;
        const int width = row->itemAt(i)->sizeHint().width();
        widths << width;
        all += spacing + width;
    }
    int extra = 0;
    if (all > m_actionScroll->width()) {
        // Overflowing, the strip keeps a chevron's room at both edges.
        const int shown = m_actionScroll->width() - 2 * PosScrollStrip::signWidth;
        int used = own;
        for (int width : std::as_const(widths)) {
            if (used + spacing + width > shown)
                break;
            used += spacing + width;
        }
        // When the strip is narrower than the guests alone, the difference is negative: 60 shown
        // against 100 needed gives 0, not -40, and the guests keep their own width.
        extra = std::max(0, shown - used);
    }
    // Set on each pass, also with no extra, so that room given in a narrow window is taken back
    // once everything fits.
    m_guests->setMinimumWidth(own + extra);
}

#include "moc_table_order_screen_toolbar.cpp"
