/*
 * Draws one order line of the cart as a card with its texts, a kitchen badge, a print check box
 * and a row of action buttons. The constructor builds the fixed widgets once and hands over to
 * update(), which takes copies of the line and its facts, derives the badge, refills the texts and
 * calls rebuildControls() for the buttons that the permissions allow. Clicks change no order data
 * here: they call the functions in m_actions, and new state comes in through update(). The last
 * row uses a layout of its own that breaks into two lines when the card is narrow.
 */
#include "screens/table_order/cart_line_card.h"

#include "l10n/pos_bidi_isolate.h"
#include "l10n/pos_locale_controller.h"
#include "screens/table_order/cart_format.h"
#include "screens/table_order/cart_line_icon_button.h"
#include "theme/pos_color_role.h"
#include "theme/pos_theme.h"
#include "util/order_line_variant_subtitle.h"
#include "util/pos_money_text.h"
#include "widgets/pos_elided_label.h"
#include "widgets/pos_icon_view.h"
#include "widgets/pos_kit.h"
#include "screens/table_order/looks/table_order_looks.h"
#include "theme/pos_metrics.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The card's last row: the amount at the start and the line controls at the end, on one line when
// both fit, else the controls on a line of their own under the amount; a card takes no more height
// than that needs.
class CartLineTailLayout : public QLayout
{
public:
    // The lead layout becomes a child of this one and is destroyed with it. The tail is wrapped in
    // an item that the destructor deletes; deleting the item leaves the widget to its own parent.
    CartLineTailLayout(QLayout *lead, QWidget *tail)
        : m_lead(lead)
        , m_tail(new QWidgetItem(tail))
    {
        setContentsMargins(PosPadding::none);
        setSpacing(PosSpace::hairline);
        addChildLayout(lead);
    }
    ~CartLineTailLayout() override
    {
        delete m_tail;
    }

    // The two items are fixed at construction, so adding and taking do nothing. itemAt() returns
    // null from index 2 on, which is how Qt ends a walk over a layout.
    void addItem(QLayoutItem *) override {}
    int count() const override { return 2; }
    QLayoutItem *itemAt(int index) const override
    {
        return index == 0 ? static_cast<QLayoutItem *>(m_lead) : index == 1 ? m_tail : nullptr;
    }
    QLayoutItem *takeAt(int) override { return nullptr; }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    // Has to make the same choice as setGeometry(), or the row would be given the wrong height.
    // With a lead of 90 by 20 and a tail of 180 by 36, the line needs 90 + 8 + 180 = 278: a width
    // of 300 gives height 36, a width of 260 gives 20 + 36 plus the spacing.
    int heightForWidth(int width) const override
    {
        const QSize lead = m_lead->sizeHint();
        const QSize tail = m_tail->sizeHint();
        if (oneLine(width))
            return std::max(lead.height(), tail.height());
        return lead.height() + spacing() + tail.height();
    }
    // The preferred size is the single line, so a parent with enough room gives the width for it.
    QSize sizeHint() const override
    {
        const QSize lead = m_lead->sizeHint();
        const QSize tail = m_tail->sizeHint();
        return {lead.width() + gap + tail.width(), std::max(lead.height(), tail.height())};
    }
    // The smallest size is the stacked form: as wide as the wider part and as high as both
    // together.
    QSize minimumSize() const override
    {
        const QSize lead = m_lead->minimumSize();
        const QSize tail = m_tail->minimumSize();
        return {std::max(lead.width(), tail.width()), lead.height() + spacing() + tail.height()};
    }
    // The boxes are worked out as for left to right, and visualRect() mirrors them inside rect for
    // a right-to-left page. In a width of 300 from 0, a tail of 180 starts at 120 and the lead
    // gets 300 - 180 - 8 = 112; mirrored, the tail starts at 0 and the lead at 188.
    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        const QSize lead = m_lead->sizeHint();
        const QSize tail = m_tail->sizeHint();
        const Qt::LayoutDirection direction = parentWidget() ? parentWidget()->layoutDirection() : Qt::LeftToRight;
        const auto place = [&](QLayoutItem *item, const QRect &box) {
            item->setGeometry(QStyle::visualRect(direction, rect, box));
        };
        if (oneLine(rect.width())) {
            const int height = std::max(lead.height(), tail.height());
            place(m_lead, QRect(rect.left(), rect.top() + (height - lead.height()) / 2,
                                rect.width() - tail.width() - gap, lead.height()));
            // QRect::right() is the last column inside the rectangle, one less than left plus
            // width, hence the + 1.
            place(m_tail, QRect(rect.right() + 1 - tail.width(), rect.top() + (height - tail.height()) / 2,
                                tail.width(), tail.height()));
        } else {
            place(m_lead, QRect(rect.left(), rect.top(), rect.width(), lead.height()));
            // A tail wider than the row is cut to the row's width; otherwise it would begin before
            // the row's left edge.
            place(m_tail, QRect(rect.right() + 1 - std::min(tail.width(), rect.width()),
                                rect.top() + lead.height() + spacing(), std::min(tail.width(), rect.width()),
                                tail.height()));
        }
    }

private:
    static constexpr int gap = 8;

    // Measured by preferred sizes, so neither part is squeezed to stay on one line; an exact fit
    // still counts as one line.
    bool oneLine(int width) const { return m_lead->sizeHint().width() + gap + m_tail->sizeHint().width() <= width; }

    QLayout *m_lead;
    QLayoutItem *m_tail;
};

} // namespace

CartLineCard::CartLineCard(const PosOrderLineView &line, const CartLineCardFacts &facts, CartLineCardActions actions,
                           QWidget *parent)
    : QFrame(parent)
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("cartLineCard"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(PosPadding::lineCard);
    column->setSpacing(PosSpace::hairline);

    auto *first = new QHBoxLayout;
    first->setSpacing(PosSpace::snug);
    m_check = new QCheckBox(this);
    m_check->setObjectName(QStringLiteral("cartLineSelect"));
    first->addWidget(m_check);
    m_name = new PosElidedLabel(QString(), 1, this);
    m_name->setObjectName(QStringLiteral("cartLineName"));
    // The interface font's own line spacing is twice its size; a name's glyphs need far less.
    m_name->setLineHeight(1.4);
    QFont bold = m_name->font();
    bold.setBold(true);
    m_name->setFont(bold);
    // The name takes the free width, which pushes the pill or the badge icon to the row's end.
    first->addWidget(m_name, 1);
    // The amber pill: a clock and the quantity still to send.
    m_pillBox = new QFrame(this);
    m_pillBox->setObjectName(QStringLiteral("cartLinePendingBox"));
    setPosRole(m_pillBox, PosRoles::cartPendingPill);
    auto *pillRow = new QHBoxLayout(m_pillBox);
    pillRow->setContentsMargins(PosPadding::linePill);
    pillRow->setSpacing(PosSpace::pillGap);
    pillRow->addWidget(new PosIconView(QStringLiteral("schedule"), 12, posRoleColor(PosColorRole::warning), m_pillBox));
    m_pill = PosKit::label(QString(), PosRoles::cartPendingPillText, m_pillBox);
    m_pill->setObjectName(QStringLiteral("cartLinePendingPill"));
    pillRow->addWidget(m_pill);
    first->addWidget(m_pillBox);
    // Shares its place with the pill: update() shows one of the two and hides the other.
    m_badgeIcon = new PosIconView(QStringLiteral("schedule"), 14, posRoleColor(PosColorRole::warning), this);
    m_badgeIcon->setObjectName(QStringLiteral("cartLineBadge"));
    first->addWidget(m_badgeIcon);
    column->addLayout(first);

    m_variant = new PosElidedLabel(QString(), 1, this);
    m_variant->setObjectName(QStringLiteral("cartLineVariant"));
    m_variant->setLineHeight(1.4);
    PosKit::setRole(m_variant, PosRoles::optionSubtitle);
    column->addWidget(m_variant);

    m_note = new PosElidedLabel(QString(), 1, this);
    m_note->setObjectName(QStringLiteral("cartLineNote"));
    m_note->setLineHeight(1.4);
    PosKit::setRole(m_note, PosRoles::optionSubtitle);
    column->addWidget(m_note);

    auto *amountRow = new QHBoxLayout;
    amountRow->setSpacing(PosSpace::snug);
    m_amount = PosKit::label(QString(), nullptr, this);
    m_amount->setObjectName(QStringLiteral("cartLineAmount"));
    m_qtyLabel = PosKit::label(QString(), PosRoles::optionSubtitle, this);
    m_qtyLabel->setObjectName(QStringLiteral("cartLineQty"));
    amountRow->addWidget(m_amount);
    amountRow->addWidget(m_qtyLabel);
    amountRow->addStretch(1);
    // The buttons get a widget of their own so that the tail layout can measure and place them as
    // one item.
    auto *controlsBox = new QWidget(this);
    controlsBox->setObjectName(QStringLiteral("cartLineControls"));
    m_controls = new QHBoxLayout(controlsBox);
    m_controls->setContentsMargins(PosPadding::none);
    m_controls->setSpacing(PosSpace::hairline);
    // This stretch stays at index 0 for the card's whole life; rebuildControls() relies on it and
    // inserts from index 1.
    m_controls->addStretch(1);
    column->addLayout(new CartLineTailLayout(amountRow, controlsBox));

    // Listens to clicked and not to toggled, because setChecked() in update() also emits toggled
    // and would report a selection that the user did not make.
    connect(m_check, &QCheckBox::clicked, this, [this](bool checked) {
        if (selectable() && !m_facts.lineBusy && m_actions.togglePrintLine)
            m_actions.togglePrintLine(m_line.id(), checked);
    });
    // Needs all the widgets above. It also deletes the old buttons first, so the button pointers
    // must start out null.
    update(line, facts);
}

// The order of the tests is the priority: a positive pending quantity wins over everything, then
// printed, then hospitality. A pending quantity of 0 or none does not count, so such a line, if it
// is not printed either, ends as free or waiting.
CartLineCard::Badge CartLineCard::badgeFor(bool printedNothingPending, bool isHospitality, std::optional<double> pendingQty)
{
    if (pendingQty && *pendingQty > 0)
        return Badge::pending;
    if (printedNothingPending)
        return Badge::printed;
    return isHospitality ? Badge::free : Badge::waiting;
}

// The one test for whether the line can be picked for a partial print; the check box, the click on
// the card and the selected look all go by it, so they cannot disagree.
bool CartLineCard::selectable() const
{
    return m_facts.partialPrintMode && (m_facts.perms.isOwner() || m_facts.perms.hasExplicit(QStringLiteral("pos.print.all")));
}

// Can be called again at any time with a newer line. The copies are stored first because
// selectable(), badgeColor() and rebuildControls() read them and not the parameters.
void CartLineCard::update(const PosOrderLineView &line, const CartLineCardFacts &facts)
{
    m_line = line;
    m_facts = facts;
    const bool printedNothingPending = line.kitchenPrinted() && !line.kitchenPending();
    // A quantity counts only while the line is marked as pending; on any other line it is dropped,
    // so that it cannot bring up the pill.
    const std::optional<double> pendingQty = line.kitchenPending() ? line.kitchenPendingQty() : std::nullopt;
    m_badge = badgeFor(printedNothingPending, line.isHospitality(), pendingQty);

    PosKit::setShown(m_check, selectable());
    m_check->setChecked(facts.selected);
    m_check->setEnabled(!facts.lineBusy);
    // The name in the language the menu shows, not the one the line was added in.
    m_name->setText(facts.name.isEmpty() ? line.name() : facts.name);

    PosKit::setShown(m_pillBox, m_badge == Badge::pending);
    PosKit::setShown(m_badgeIcon, m_badge != Badge::pending);
    if (m_badge == Badge::pending) {
        m_pill->setText(CartFormat::fmtQty(pendingQty.value_or(0)));
        m_pillBox->setToolTip(posL10n().t(QStringLiteral("order.kitchenPending")));
    } else {
        m_badgeIcon->setGlyph(m_badge == Badge::printed ? QStringLiteral("check_circle")
                              : m_badge == Badge::free  ? QStringLiteral("card_giftcard")
                                                        : QStringLiteral("schedule"));
        // badgeColor() reads m_badge and m_line, both already set for the new line.
        m_badgeIcon->setColor(badgeColor());
    }

    // No value means no variant row at all; hiding the label keeps an empty row from taking
    // height.
    const std::optional<QString> variant = line.variantSubtitle(&formatOrderLineVariantSubtitle);
    m_variant->setText(variant.value_or(QString()));
    PosKit::setShown(m_variant, variant.has_value());
    // The amount is arranged for the layout direction at the time of this call.
    m_amount->setText(PosBidi::isolateAmount(PosMoneyText::grouped(line.lineTotal()), facts.currencyUnit, layoutDirection()));
    // Sign and figure as one left-to-right run, whatever the page direction.
    m_qtyLabel->setText(PosBidi::isolateLtr(QStringLiteral("× ") + CartFormat::fmtQty(line.qty())));
    const QString note = line.notes().trimmed();
    m_note->setText(note);
    PosKit::setShown(m_note, !note.isEmpty());
    rebuildControls();
    // The qualified name is needed because this class's own update() hides the one of the base
    // class; the repaint brings in a changed selection.
    QFrame::update();
}

// Replaces all the buttons instead of adjusting them, because permissions and line state decide
// which ones exist. Deleting a button also takes it out of its layout, so only the stretch is left
// when the new ones go in.
void CartLineCard::rebuildControls()
{
    for (CartLineIconButton *b : {m_transfer, m_hospitality, m_noteButton, m_qty, m_delete})
        delete b;
    // Buttons that are not offered this time must read as null, both for the accessors and for the
    // deletion at the start of the next call.
    m_transfer = m_hospitality = m_noteButton = m_qty = m_delete = nullptr;
    const PosL10n &l10n = posL10n();
    const PosPermissions &perms = m_facts.perms;
    const qint64 id = m_line.id();
    const bool busy = m_facts.lineBusy;
    int at = 1; // after the stretch: the row ends at the reading end
    // The counter keeps the buttons in the order of the calls without gaps for those left out: on
    // a kitchen line without any special permission, the note goes to index 1 and the quantity to
    // index 2. Inserting also moves the button from the card to the controls box.
    auto add = [&](CartLineIconButton *b, const char *name, bool enabled) {
        b->setObjectName(QString::fromLatin1(name));
        b->setEnabled(enabled);
        m_controls->insertWidget(at++, b);
        return b;
    };
    if (m_facts.requiresKitchen && (perms.isOwner() || perms.hasExplicit(QStringLiteral("pos.tables.transfer")))) {
        // The callbacks hold the line's id by value, and an action that was not set makes the
        // click do nothing.
        m_transfer = add(new CartLineIconButton(QStringLiteral("swap_horiz"), l10n.t(QStringLiteral("order.transfer")),
                                                [this, id] { if (m_actions.transfer) m_actions.transfer(id); },
                                                std::nullopt, this),
                         "cartLineTransfer", !busy);
    }
    if (perms.isOwner() || perms.hasExplicit(QStringLiteral("pos.tables.hospitality"))) {
        const bool free = m_line.isHospitality();
        const QString tip = free ? l10n.t(QStringLiteral("common.cancel")) + u' ' + l10n.t(QStringLiteral("order.hospitality"))
                                 : l10n.t(QStringLiteral("order.hospitality"));
        // The click sends the state to change to: on a line that is already free it sends false,
        // which matches the tip beginning with the cancel text.
        m_hospitality = add(new CartLineIconButton(QStringLiteral("card_giftcard"), tip,
                                                   [this, id, free] {
                                                       if (m_actions.toggleHospitality)
                                                           m_actions.toggleHospitality(id, !free);
                                                   },
                                                   free ? std::optional<QColor>(posRoleColor(PosColorRole::pending)) : std::nullopt, this),
                            "cartLineHospitality", !busy);
    }
    if (m_facts.requiresKitchen) {
        // The note is closed once the line has been dispatched and nothing is pending. A
        // dispatched line with a quantity still to send keeps it open. A locked button stays in
        // the row, disabled, and its tip gives the reason.
        const bool locked = m_line.kitchenDispatched() && !m_line.kitchenPending();
        const bool hasNote = !m_line.notes().trimmed().isEmpty();
        const QString note = m_line.notes().trimmed();
        m_noteButton = add(new CartLineIconButton(
                               hasNote ? QStringLiteral("chat_bubble") : QStringLiteral("chat_bubble_outline"),
                               l10n.t(locked ? QStringLiteral("order.noteLockedKitchenSent") : QStringLiteral("order.lineNote")),
                               [this, id, note] { if (m_actions.editNote) m_actions.editNote(id, note); },
                               hasNote ? posRoleColor(PosColorRole::accent) : posRoleColor(PosColorRole::mutedText), this),
                           "cartLineNote", !busy && !locked);
    }
    const double qty = m_line.qty();
    // Offered without a permission test; only a busy line disables it. The action gets the present
    // quantity along with the id.
    m_qty = add(new CartLineIconButton(QStringLiteral("format_list_numbered"),
                                       l10n.t(QStringLiteral("order.qty")) + QStringLiteral(": ") + CartFormat::fmtQty(qty),
                                       [this, id, qty] { if (m_actions.editQty) m_actions.editQty(id, qty); },
                                       std::nullopt, this),
                "cartLineQtyButton", !busy);
    // The permission is asked with the dispatch state, since voiding a line that has gone to the
    // kitchen can need a different right. Without it the button is left out, not disabled.
    if (perms.canVoidLine(m_line.kitchenDispatched())) {
        m_delete = add(new CartLineIconButton(QStringLiteral("delete"), l10n.t(QStringLiteral("common.delete")),
                                              [this, id] { if (m_actions.voidLine) m_actions.voidLine(id); },
                                              posRoleColor(PosColorRole::danger), this),
                       "cartLineDelete", !busy);
    }
}

QString CartLineCard::badgeText() const
{
    return m_badge == Badge::pending ? m_pill->text() : QString();
}

// Colour and glyph are chosen separately: a printed hospitality line keeps the check_circle glyph
// but takes the hospitality colour, because that test comes before the printed one. A pending
// badge uses the warning role, while the role named pending marks hospitality.
QColor CartLineCard::badgeColor() const
{
    if (m_badge == Badge::pending)
        return posRoleColor(PosColorRole::warning);
    if (m_line.isHospitality())
        return posRoleColor(PosColorRole::pending);
    return m_badge == Badge::printed ? posRoleColor(PosColorRole::success) : posRoleColor(PosColorRole::warning);
}

QString CartLineCard::nameText() const { return m_name->text(); }
QString CartLineCard::amountText() const { return m_amount->text(); }
QString CartLineCard::qtyText() const { return m_qtyLabel->text(); }
// isHidden() tells whether the label itself was hidden, so the text can be read even before the
// card is on screen, where isVisible() would be false.
QString CartLineCard::noteText() const { return m_note->isHidden() ? QString() : m_note->text(); }
QString CartLineCard::variantText() const { return m_variant->isHidden() ? QString() : m_variant->text(); }
// These buttons are null when the last update() did not offer them, and each update() makes new
// ones, so a caller should not keep the pointer.
CartLineIconButton *CartLineCard::transferButton() const { return m_transfer; }
CartLineIconButton *CartLineCard::hospitalityButton() const { return m_hospitality; }
CartLineIconButton *CartLineCard::noteButton() const { return m_noteButton; }
CartLineIconButton *CartLineCard::deleteButton() const { return m_delete; }

// Makes the card itself a target for the print selection, with the left button only. It sends the
// opposite of the selection last given to update(), and that stored value does not change here.
void CartLineCard::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && selectable() && !m_facts.lineBusy && m_actions.togglePrintLine)
        m_actions.togglePrintLine(m_line.id(), !m_facts.selected);
}

void CartLineCard::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    // The selected look also needs selectable(), so a selection still set outside partial print
    // mode is not drawn.
    const PosBoxLook look = TableOrderLooks::cartLineCardDecoration(selectable() && m_facts.selected);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so the path is moved in by half the border: with a width of 2
    // it lies 1 inside the edge, and the stroke ends exactly at the edge instead of being clipped.
    const double half = look.borderWidth / 2;
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), look.radius, look.radius);
    p.fillPath(path, look.fill);
    p.setPen(QPen(look.borderColor, look.borderWidth));
    p.drawPath(path);
}

#include "moc_cart_line_card.cpp"
