/*
 * Builds the lower part of the cart: totals, a print hint and the table note in a scrolling upper
 * part, with the action buttons fixed below. New data comes through showState, which refreshes the
 * parts that changed, and a new form through setMode, which refreshes them all; both work from the
 * stored state and mode. contentChanged tells the owner that the height may differ, and the height
 * methods then answer for a given width. Taps leave as signals, so the footer carries out no
 * action itself.
 */
#include "screens/table_order/table_order_cart_footer.h"

#include "l10n/pos_bidi_isolate.h"
#include "l10n/pos_locale_controller.h"
#include "theme/pos_color_role.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "util/pos_money_text.h"
#include "widgets/pos_elided_label.h"
#include "widgets/pos_finger_scroll.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_styled_button.h"
#include "screens/table_order/looks/table_order_ui.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// Deletes everything in a layout but keeps the layout itself for refilling. Nested layouts are
// emptied first, because deleting a layout does not delete the widgets it arranged: they belong to
// the parent widget and would stay visible. Widgets go at once and not through deleteLater, so
// totalsShown never meets rows of an earlier state. Spacers are neither case and go with their
// item.
void clearFooterLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget())
            delete w;
        else if (QLayout *inner = item->layout())
            clearFooterLayout(inner);
        delete item;
    }
}

} // namespace

// A touch target at least PosTap::minimum high, even when its text is a single line. The limit of
// 4 lines set here is replaced at each showNote.
CartTableNoteTile::CartTableNoteTile(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("cartTableNote"));
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(PosPadding::box);
    m_text = new PosElidedLabel(QString(), 4, this);
    m_text->setObjectName(QStringLiteral("cartTableNoteText"));
    box->addWidget(m_text);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(PosTap::minimum);
}

// An empty note turns the tile into an invitation to tap, with its own text and role. shownText()
// returns whichever of the two is on display, so it is not a source for the note itself.
void CartTableNoteTile::showNote(const QString &note, int maxLines)
{
    m_hint = note.isEmpty();
    m_text->setMaxLines(maxLines);
    m_text->setText(m_hint ? posL10n().t(QStringLiteral("order.tableNoteTap")) : note);
    PosKit::setRole(m_text, m_hint ? PosRoles::cartNoteHint : PosRoles::cartNoteText);
}

QString CartTableNoteTile::shownText() const
{
    return m_text->text();
}

// Counts as a tap only when the left button is released inside the tile, so sliding off before
// letting go cancels it.
void CartTableNoteTile::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    emit tapped();
}

// Moving the rectangle in by half a pixel puts the 1 pixel line on pixel centres, which keeps it
// sharp and wholly inside the tile. The text label is a child and is painted afterwards, on top of
// this fill.
void CartTableNoteTile::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), PosRadius::control, PosRadius::control);
    p.fillPath(path, posRoleColor(PosColorRole::surface));
    p.setPen(QPen(posRoleColor(PosColorRole::line), 1));
    p.drawPath(path);
}

TableOrderCartFooter::TableOrderCartFooter(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("cartFooter"));
    setPosRole(this, PosRoles::cartFooter);
    m_column = new QVBoxLayout(this);
    m_column->setSpacing(PosSpace::none);

    // What lies above the buttons scrolls when the footer is lower than it; the buttons never do.
    m_upperScroll = new QScrollArea(this);
    m_upperScroll->setObjectName(QStringLiteral("cartFooterUpper"));
    m_upperScroll->setFrameShape(QFrame::NoFrame);
    m_upperScroll->setWidgetResizable(true);
    m_upperScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Under a finger or the wheel only: a bar would take width that the amounts of a narrow cart need.
    m_upperScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_upperScroll->viewport()->setAutoFillBackground(false);
    // Created without a parent, because setWidget below hands it to the scroll area, which then
    // owns it.
    m_upper = new QWidget;
    m_upper->setObjectName(QStringLiteral("cartFooterUpperContent"));
    auto *upper = new QVBoxLayout(m_upper);
    upper->setContentsMargins(PosPadding::none);
    upper->setSpacing(PosSpace::none);

    m_totals = new QWidget(m_upper);
    m_totals->setObjectName(QStringLiteral("cartTotals"));
    auto *rows = new QVBoxLayout(m_totals);
    rows->setContentsMargins(PosPadding::none);
    rows->setSpacing(PosSpace::tight);
    upper->addWidget(m_totals);

    m_hint = PosKit::label(QString(), PosRoles::cartHint, m_upper);
    m_hint->setObjectName(QStringLiteral("cartPrintHint"));
    m_hint->setContentsMargins(PosPadding::gapAbove);
    upper->addWidget(m_hint);

    // The gap above the note is a widget of its own, not layout spacing, so that it can be hidden
    // together with the note and take no height.
    m_noteGap = new QWidget(m_upper);
    m_noteGap->setFixedHeight(PosSpace::small);
    upper->addWidget(m_noteGap);
    m_note = new CartTableNoteTile(m_upper);
    upper->addWidget(m_note);
    connect(m_note, &CartTableNoteTile::tapped, this, &TableOrderCartFooter::tableNoteTapped);
    // Takes up spare height, so the totals stay at the top when the footer is higher than it
    // needs.
    upper->addStretch(1);
    m_upperScroll->setWidget(m_upper);
    // The footer's white shows through (the scroll area would fill its content with the page's grey).
    m_upper->setAutoFillBackground(false);
    posEnableFingerScroll(m_upperScroll);
    // Sizes inside the scroll area are known only once they are laid out (styled fonts, the note's
    // lines at its width): each new layout may change the natural height.
    m_upper->installEventFilter(this);
    m_upperScroll->viewport()->installEventFilter(this);
    // Only the scroll area stretches; the gap and the buttons below it do not share in the spare
    // height.
    m_column->addWidget(m_upperScroll, 1);

    m_buttonsGap = new QWidget(this);
    m_buttonsGap->setFixedHeight(PosSpace::small);
    m_column->addWidget(m_buttonsGap);
    m_buttons = new QWidget(this);
    m_buttons->setObjectName(QStringLiteral("cartButtons"));
    // Installed once and reused. The methods that fill or measure the buttons cast this layout to
    // QGridLayout, so its type must not change without them.
    new QGridLayout(m_buttons);
    m_buttons->layout()->setContentsMargins(PosPadding::none);
    m_column->addWidget(m_buttons);

    PosKit::onLanguage(this, [this](const PosL10n &) {
        // The buttons get their texts only when they are made. Clearing the flag makes
        // refreshButtons build them again although neither the actions nor the form changed.
        m_builtOnce = false;
        refreshAll();
    });
    refreshAll();
}

// Does two jobs and consumes nothing: it reports a changed layout of the upper part, and it keeps
// the grand total in view after the viewport or the content changed size. The scrolling waits for
// a zero timer because the new geometry is not final while the event is being delivered.
bool TableOrderCartFooter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_upper && event->type() == QEvent::LayoutRequest)
        emit contentChanged();
    // Given less height than the totals and the note, the grand total stays in sight: the rows
    // above it scroll away first (once the rows are laid out at their new size).
    if ((watched == m_upperScroll->viewport() && event->type() == QEvent::Resize)
        || (watched == m_upper && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)))
        QTimer::singleShot(0, this, [this] {
            QScrollBar *bar = m_upperScroll->verticalScrollBar();
            // The number of pixels of the totals that lie below the viewport when scrolled to the
            // top; bottom() is the last pixel inside, hence the + 1. Totals ending at 120 in a
            // viewport of 80 give 40, and the bar moves to 40. It is only ever moved further down,
            // so a reader who has scrolled on to the note is not pulled back, and a negative value
            // changes nothing.
            const int hidden = m_totals->geometry().bottom() + 1 - m_upperScroll->viewport()->height();
            if (bar->value() < hidden)
                bar->setValue(hidden);
        });
    return QFrame::eventFilter(watched, event);
}

// Compares the new state with the old one part by part, so that unchanged rows and the note are
// not built again. A change of the enabled buttons alone refreshes them but emits nothing, because
// it cannot alter the height.
void TableOrderCartFooter::showState(const CartFooterState &state)
{
    if (state == m_state)
        return;
    // The new state is stored before the refreshes run, since they read m_state and take no
    // arguments.
    const CartFooterState was = std::exchange(m_state, state);
    const bool totals = state.totals != was.totals || state.currencyUnit != was.currencyUnit;
    const bool hint = state.printHint != was.printHint;
    const bool note = state.noteTile != was.noteTile || state.tableNote != was.tableNote;
    if (totals)
        refreshTotals();
    if (hint)
        refreshHint();
    if (note)
        refreshNote();
    refreshButtons();
    if (totals || hint || note || state.buttons != was.buttons)
        emit contentChanged();
}

// The mode affects the gaps, the note and the buttons alike, so a change refreshes everything and
// compares no single parts.
void TableOrderCartFooter::setMode(const CartFooterMode &mode)
{
    if (mode == m_mode && m_builtOnce)
        return;
    m_mode = mode;
    refreshAll();
}

// Computes the gaps for either form without switching to it, which lets naturalHeightIn compare
// the two. Tight wins over the phone and narrow settings wherever both would apply.
TableOrderCartFooter::Gaps TableOrderCartFooter::gapsIn(bool tight) const
{
    Gaps g;
    g.top = m_mode.phoneMode || tight ? PosSpace::snug : PosSpace::regular;
    g.bottom = tight ? PosSpace::small : m_mode.verticalMargin;
    g.note = tight ? PosSpace::tight : PosSpace::small;
    g.buttons = tight ? PosSpace::tight : PosSpace::small;
    g.rows = tight ? PosSpace::hairline : PosSpace::tight;
    g.divider = m_mode.phoneMode || tight ? PosSpace::tight : PosSpace::small;
    g.buttonRows = tight ? PosSpace::tight : m_mode.narrow ? PosSpace::snug : PosSpace::small;
    return g;
}

// Takes the width of a scroll bar standing beside the footer, so that refreshMargins can give the
// margin on that side correspondingly less room.
void TableOrderCartFooter::setBarBeside(int width)
{
    if (width == m_barBeside)
        return;
    m_barBeside = width;
    refreshMargins();
}

void TableOrderCartFooter::refreshMargins()
{
    const Gaps gaps = gapsIn(m_mode.tight);
    // A scroll area sets its bar at the left of a right-to-left page.
    const int barSide = PosSpace::medium - std::min(m_barBeside, int(PosSpace::medium));
    const bool barOnLeft = layoutDirection() == Qt::RightToLeft;
    m_column->setContentsMargins(barOnLeft ? barSide : PosSpace::medium, gaps.top, barOnLeft ? PosSpace::medium : barSide,
                                 gaps.bottom);
}

// Which side the bar is on depends on the layout direction, so the margins are set again when it
// changes.
void TableOrderCartFooter::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        refreshMargins();
}

// Applies the current mode and state to all parts, then reports once, whether or not anything
// really changed in size. Used at construction, on a new language and on a new mode.
void TableOrderCartFooter::refreshAll()
{
    const Gaps gaps = gapsIn(m_mode.tight);
    refreshMargins();
    m_noteGap->setFixedHeight(gaps.note);
    m_buttonsGap->setFixedHeight(gaps.buttons);
    refreshTotals();
    refreshHint();
    refreshNote();
    refreshButtons();
    emit contentChanged();
}

// Builds the rows from nothing each time. The object names given here matter: totalsShown finds
// the labels, the amounts and the divider by them.
void TableOrderCartFooter::refreshTotals()
{
    auto *rows = static_cast<QVBoxLayout *>(m_totals->layout());
    clearFooterLayout(rows);
    const QString &unit = m_state.currencyUnit;
    const Qt::LayoutDirection direction = layoutDirection();
    const Gaps gaps = gapsIn(m_mode.tight);
    rows->setSpacing(gaps.rows);
    const int dividerGap = gaps.divider;
    for (const TableOrderFigures::TotalRow &row :
         m_state.totals) {
        const bool grand = row.kind == TableOrderFigures::TotalRow::Kind::grandTotal;
        if (grand) {
            // The layout already puts its own spacing between the neighbouring rows, so only the
            // difference is added. With a row spacing of 4 and a wanted gap of 8, 4 are added on
            // each side of the divider. naturalHeightIn counts on these two gaps being exactly the
            // divider gap.
            rows->addSpacing(dividerGap - rows->spacing());
            auto *divider = new QFrame(m_totals);
            divider->setObjectName(QStringLiteral("cartTotalsDivider"));
            setPosRole(divider, PosRoles::orderDivider);
            divider->setFixedHeight(PosLine::hairline);
            rows->addWidget(divider);
            rows->addSpacing(dividerGap - rows->spacing());
        }
        auto *line = new QHBoxLayout;
        line->setSpacing(PosSpace::small);
        auto *label = PosKit::label(row.label, grand ? PosRoles::cartGrandLabel : PosRoles::cartTotalLabel, m_totals);
        label->setObjectName(QStringLiteral("cartTotalLabel"));
        // The amount and its currency unit are isolated for the page's direction, so that digits
        // and symbol keep their order in right-to-left text.
        auto *amount = PosKit::label(PosBidi::isolateAmount(PosMoneyText::grouped(row.amount), unit, direction),
                                     grand ? PosRoles::cartGrandAmount : PosRoles::cartTotalAmount, m_totals);
        amount->setObjectName(QStringLiteral("cartTotalAmount"));
        // The label takes the spare width, which pushes the amount to the end of the line.
        line->addWidget(label, 1);
        line->addWidget(amount, 0, Qt::AlignVCenter);
        rows->addLayout(line);
    }
}

// Reads the rows back from the widgets, not from the state, so it tells what is really on display.
// Children come in the order they were made, and each label is made just before its amount: two
// rows with a divider between them give "label=amount", a dash, "label=amount".
QStringList TableOrderCartFooter::totalsShown() const
{
    QStringList out;
    QLabel *pendingLabel = nullptr;
    for (QWidget *w : m_totals->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w->objectName() == QLatin1String("cartTotalsDivider"))
            out << QStringLiteral("—");
        else if (w->objectName() == QLatin1String("cartTotalLabel"))
            pendingLabel = static_cast<QLabel *>(w);
        else if (w->objectName() == QLatin1String("cartTotalAmount") && pendingLabel)
            out << pendingLabel->text() + u'=' + static_cast<QLabel *>(w)->text();
    }
    return out;
}

// The text is emptied as well as hidden, so no words of an earlier state or language remain in the
// label.
void TableOrderCartFooter::refreshHint()
{
    const bool shown = m_state.printHint;
    m_hint->setText(shown ? posL10n().t(QStringLiteral("order.selectForPrint")) : QString());
    PosKit::setShown(m_hint, shown);
}

// Asks isHidden, the label's own flag, and not isVisible, which would also be false while the
// footer's window is not shown. noteTile and the height methods rely on the same distinction.
QString TableOrderCartFooter::hintText() const
{
    return m_hint->isHidden() ? QString() : m_hint->text();
}

// In phone mode the note shows only in the primary form; with phoneMode set and phonePrimary not,
// it stays hidden even if the state asks for it. The primary form allows 2 lines, otherwise 4. A
// hidden tile keeps its old text until it is shown again.
void TableOrderCartFooter::refreshNote()
{
    const bool shown = m_state.noteTile && !(m_mode.phoneMode && !m_mode.phonePrimary);
    PosKit::setShown(m_noteGap, shown);
    PosKit::setShown(m_note, shown);
    if (shown)
        m_note->showNote(m_state.tableNote, m_mode.phonePrimary ? 2 : 4);
}

// Null while the tile is hidden, so callers have to test the result.
CartTableNoteTile *TableOrderCartFooter::noteTile() const
{
    return m_note->isHidden() ? nullptr : m_note;
}

// Builds new buttons only when the actions, their order or the stacking changed; otherwise the
// existing ones stay and merely get their row spacing and enabled state. Phone mode counts as an
// empty list, whatever the state holds.
void TableOrderCartFooter::refreshButtons()
{
    const QList<TableOrderToolbarAction> present =
        m_mode.phoneMode ? QList<TableOrderToolbarAction>() : m_state.buttons;
    if (!m_builtOnce || present != m_present || m_mode.narrow != m_stacked)
        rebuildButtons(present, m_mode.narrow);
    static_cast<QGridLayout *>(m_buttons->layout())->setVerticalSpacing(gapsIn(m_mode.tight).buttonRows);
    for (auto it = m_buttonFor.cbegin(); it != m_buttonFor.cend(); ++it)
        it.value()->setEnabled(m_state.enabledButtons.contains(it.key()));
}

void TableOrderCartFooter::rebuildButtons(const QList<TableOrderToolbarAction> &present, bool stacked)
{
    // These three remember what the grid was built for and are what refreshButtons compares with
    // next time.
    m_builtOnce = true;
    m_present = present;
    m_stacked = stacked;
    auto *grid = static_cast<QGridLayout *>(m_buttons->layout());
    clearFooterLayout(grid);
    // The old buttons were deleted with the grid's items, so the map must be emptied before
    // anything looks up a pointer in it.
    m_buttonFor.clear();
    const PosL10n &l10n = posL10n();
    auto make = [&](TableOrderToolbarAction action) {
        PosStyledButton *b = nullptr;
        switch (action) {
        case TableOrderToolbarAction::cancel:
            b = new PosStyledButton(l10n.t(QStringLiteral("common.cancel")),
                                    TableOrderUi::cartOutlinedBtn(posRoleColor(PosColorRole::danger)), m_buttons);
            b->setGlyph(QStringLiteral("delete"), 18);
            break;
        case TableOrderToolbarAction::settle:
            b = new PosStyledButton(l10n.t(QStringLiteral("order.settle")), TableOrderUi::cartFilledBtn(posRoleColor(PosColorRole::success)),
                                    m_buttons);
            b->setGlyph(QStringLiteral("payments"), 18);
            break;
        case TableOrderToolbarAction::print:
            b = new PosStyledButton(l10n.t(QStringLiteral("order.print")),
                                    TableOrderUi::cartOutlinedBtn(posRoleColor(PosColorRole::text), posRoleColor(PosColorRole::line)), m_buttons);
            b->setGlyph(PosIcons::print, 18);
            break;
        // Takes whatever is not cancel, settle or print, so an action added to the list without a
        // case of its own would appear as the kitchen button.
        default:
            b = new PosStyledButton(l10n.t(QStringLiteral("order.sendKitchen")),
                                    TableOrderUi::cartFilledBtn(posRoleColor(PosColorRole::accent)), m_buttons);
            b->setGlyph(QStringLiteral("send"), 18);
            break;
        }
        b->setObjectName(QStringLiteral("cart.") + TableOrderToolbarActions::name(action));
        setPosRole(b, PosRoles::cartActionButton);
        // Keeps a button from becoming the default button of a surrounding dialog, where the Enter
        // key would press it.
        b->setAutoDefault(false);
        b->setMinimumHeight(PosTap::minimum);
        connect(b, &QPushButton::clicked, this, [this, action] { emit actionTapped(action); });
        // Settle alone also reports taps while disabled, through a separate signal, so the owner
        // can answer them. The other buttons stay silent when disabled.
        if (action == TableOrderToolbarAction::settle)
            PosKit::onDisabledTap(b, [this, action] { emit disabledActionTapped(action); });
        m_buttonFor.insert(action, b);
        return b;
    };
    grid->setHorizontalSpacing(PosSpace::small);
    if (stacked) {
        // One button per row, in the order of the list.
        int row = 0;
        for (TableOrderToolbarAction a : present)
            grid->addWidget(make(a), row++, 0);
        // The second column of the two-row form is gone: the one column takes the whole width.
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 0);
    } else {
        // Cancel and settle share the first row; print and send share the second.
        int column = 0;
        // Each of the two passes keeps the list's order within its row. For cancel, print and send
        // the first row gets cancel alone, which the loop below widens, and the second gets print
        // and send side by side.
        for (TableOrderToolbarAction a : present) {
            if (a != TableOrderToolbarAction::cancel && a != TableOrderToolbarAction::settle)
                continue;
            grid->addWidget(make(a), 0, column++);
        }
        int second = 0;
        for (TableOrderToolbarAction a : present) {
            if (a != TableOrderToolbarAction::print && a != TableOrderToolbarAction::sendKitchen)
                continue;
            grid->addWidget(make(a), 1, second++);
        }
        // A lone button of a row takes the row's whole width.
        for (int r = 0; r < 2; ++r) {
            const int count = r == 0 ? column : second;
            if (count == 1) {
                // A widget cannot simply be given a wider span, so it is taken out of the grid and
                // added again across both columns.
                QLayoutItem *only = grid->itemAtPosition(r, 0);
                QWidget *w = only ? only->widget() : nullptr;
                if (w) {
                    grid->removeWidget(w);
                    grid->addWidget(w, r, 0, 1, 2);
                }
            }
        }
        // Equal stretch makes the two columns share the width evenly, and also undoes the
        // single-column setting of a former stacked form.
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
    }
    const bool any = !present.isEmpty();
    // The gap goes with the buttons; an empty grid would otherwise leave a strip below the note.
    PosKit::setShown(m_buttonsGap, any);
    PosKit::setShown(m_buttons, any);
}

namespace {

// A box's height at a width, by its layout (margins included).
int cartFooterBoxHeight(const QWidget *box, int width)
{
    const QLayout *layout = box->layout();
    // Wrapping text needs more height at a smaller width, so the layout is asked for the given
    // width where it can answer; otherwise its size hint serves. The result is never below the
    // layout's minimum.
    const int wanted = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : layout->totalSizeHint().height();
    return std::max(wanted, layout->totalMinimumSize().height());
}

} // namespace

// The height of the totals, hint and note if nothing had to scroll. The column's side margins come
// off the width first; at least 1 is passed on, even for a footer narrower than its margins.
int TableOrderCartFooter::upperHeight(int width) const
{
    const QMargins margins = m_column->contentsMargins();
    return cartFooterBoxHeight(m_upper, std::max(1, width - margins.left() - margins.right()));
}

// Includes the gap above the buttons, so 0 for hidden buttons drops both at once.
int TableOrderCartFooter::buttonsHeight(int width) const
{
    if (m_buttons->isHidden())
        return 0;
    const QMargins margins = m_column->contentsMargins();
    return m_buttonsGap->height() + cartFooterBoxHeight(m_buttons, std::max(1, width - margins.left() - margins.right()));
}

// Adds up the parts and does not ask the column's own size hint, because the scroll area in it
// does not report the full height of its content. Works for widths other than the current one.
int TableOrderCartFooter::naturalHeight(int width) const
{
    const QMargins margins = m_column->contentsMargins();
    const QMargins frame = contentsMargins();
    return frame.top() + margins.top() + upperHeight(width) + buttonsHeight(width) + margins.bottom() + frame.bottom();
}

// As naturalHeight, but with the scrolling part reduced to at most PosTap::large. The buttons
// count in full, since they cannot scroll.
int TableOrderCartFooter::leastHeight(int width) const
{
    const QMargins margins = m_column->contentsMargins();
    const QMargins frame = contentsMargins();
    return frame.top() + margins.top() + std::min(upperHeight(width), int(PosTap::large)) + buttonsHeight(width)
           + margins.bottom() + frame.bottom();
}

// Answers for the form the footer is not in, without rebuilding it, by adding the differences of
// the gaps to the present height. A gap added to gapsIn has to be counted here too, or the two
// forms no longer agree with what is laid out.
int TableOrderCartFooter::naturalHeightIn(bool tight, int width) const
{
    const int natural = naturalHeight(width);
    if (tight == m_mode.tight)
        return natural;
    // The other form differs only in its gaps: count those the footer has now.
    const Gaps now = gapsIn(m_mode.tight);
    const Gaps other = gapsIn(tight);
    int rowGaps = 0;
    bool grand = false;
    for (const TableOrderFigures::TotalRow &row : m_state.totals) {
        if (row.kind == TableOrderFigures::TotalRow::Kind::grandTotal)
            grand = true;
        else
            ++rowGaps;
    }
    // Three ordinary rows have two gaps between them; the space around the grand total belongs to
    // the divider and is added apart. With row gaps going from 4 to 1 and divider gaps from 8 to
    // 4, the change is 2 * -3 + 2 * -4 = -14.
    rowGaps = std::max(0, rowGaps - 1);
    int delta = (other.top - now.top) + (other.bottom - now.bottom) + rowGaps * (other.rows - now.rows);
    if (grand)
        delta += 2 * (other.divider - now.divider);
    // Hidden parts take no height in either form, so their gaps are left out of the difference.
    if (!m_note->isHidden())
        delta += other.note - now.note;
    if (!m_buttons->isHidden()) {
        // A grid keeps the count of rows it once had: count those holding a button.
        const auto *grid = static_cast<QGridLayout *>(m_buttons->layout());
        QSet<int> rows;
        for (int i = 0; i < grid->count(); ++i) {
            int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
            grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
            rows.insert(row);
        }
        // There is one gap fewer than there are rows: two rows count one, four stacked buttons
        // count three.
        const int buttonRows = int(rows.size());
        delta += (other.buttons - now.buttons) + std::max(0, buttonRows - 1) * (other.buttonRows - now.buttonRows);
    }
    return natural + delta;
}

// The height from the footer's top edge to the end of the totals. It leaves out the hint, the
// note, the buttons and the bottom margins.
int TableOrderCartFooter::totalsHeight() const
{
    const QMargins margins = m_column->contentsMargins();
    return contentsMargins().top() + margins.top() + m_totals->layout()->totalSizeHint().height();
}

// Null for an action without a button, as for all of them in phone mode. Do not keep the pointer:
// the next rebuild deletes the button.
PosStyledButton *TableOrderCartFooter::button(TableOrderToolbarAction action) const
{
    return m_buttonFor.value(action, nullptr);
}

// The list the grid was last built from, so it is empty in phone mode even if the state names
// buttons.
QList<TableOrderToolbarAction> TableOrderCartFooter::buttonsShown() const
{
    return m_present;
}

#include "moc_table_order_cart_footer.cpp"
