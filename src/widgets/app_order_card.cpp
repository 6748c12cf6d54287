/*
 * Shows one online order as a card: head, tags, contact rows, action buttons and a details panel
 * that folds open. The order, the mode, the clock and the expanded state are kept as members, and
 * rebuild makes the whole content anew from them whenever one changes. Two animations run over the
 * result, one blending the border colour in paintEvent, the other capping the height of the
 * details panel. Because each rebuild replaces the child widgets, the pointers to the panel and to
 * the time tag are set again every time. Only refreshTime changes a tag in place.
 */
#include "widgets/app_order_card.h"

#include "l10n/pos_bidi_isolate.h"
#include "l10n/pos_locale_controller.h"
#include "theme/pos_color_role.h"
#include "theme/pos_colors.h"
#include "theme/pos_metrics.h"
#include "theme/pos_painted_alignment.h"
#include "theme/pos_theme.h"
#include "util/pos_money_text.h"
#include "util/pos_qty_text.h"
#include "widgets/app_order_format.h"
#include "widgets/pos_elided_label.h"
#include "widgets/pos_flow_layout.h"
#include "widgets/pos_icon_view.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_spread_row_layout.h"
#include "widgets/pos_styled_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

// Deeper at the top, under the card's status stripe.
constexpr QMargins kOrderCardPadding{14, 18, 14, 12};
// A small rounded tag: an optional glyph and one line of plain text.
class AppOrderTag : public QWidget
{
public:
    // The colours are fixed at construction, so a tag with other colours is a new tag. The fixed
    // size policy makes layouts use sizeHint as it is, and the text doubles as the accessible name
    // because the tag paints it itself instead of holding a label.
    AppOrderTag(const QString &glyph, const QString &text, const QColor &fg, const QColor &bg,
                std::optional<QColor> border, QWidget *parent, bool bold = false)
        : QWidget(parent)
        , m_glyph(glyph)
        , m_text(text)
        , m_fg(fg)
        , m_bg(bg)
        , m_border(border)
    {
        m_font = font();
        m_font.setPixelSize(PosTextSize::caption);
        m_font.setBold(bold);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setAccessibleName(text);
    }
    const QString &text() const { return m_text; }
    // The width follows the text, so the layout must be told as well as the painter; with a
    // repaint alone, a longer text would be elided in the old width.
    void setText(const QString &text)
    {
        m_text = text;
        setAccessibleName(text);
        updateGeometry();
        update();
    }
    QSize sizeHint() const override
    {
        // The 18 are the 14-pixel glyph and a gap of 4. The 22 are the side insets of 9 each and 4
        // spare pixels. A text 50 wide with a glyph asks for 90: less 18 for the insets and 18 for
        // the glyph, 54 remain for it.
        const int glyphWidth = m_glyph.isEmpty() ? 0 : 18;
        return {glyphWidth + QFontMetrics(m_font).horizontalAdvance(m_text) + 22, 24};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Inset by half a pixel so that the one-pixel outline lies wholly inside the widget
        // instead of being cut at its edge.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(m_border ? QPen(*m_border, 1) : Qt::NoPen);
        p.setBrush(m_bg);
        p.drawRoundedRect(box, PosRadius::control, PosRadius::control);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        QRect inner = rect().adjusted(9, 0, -9, 0);
        if (!m_glyph.isEmpty()) {
            // The glyph sits at the leading edge, right in a right-to-left layout, and the text
            // area then loses 18 pixels on that same side. These numbers must agree with sizeHint.
            const QRect glyphBox = rtl ? QRect(inner.right() - 14, 0, 14, height()) : QRect(inner.left(), 0, 14, height());
            PosIcons::paint(p, glyphBox, m_glyph, m_fg, 14);
            inner = rtl ? inner.adjusted(0, 0, -18, 0) : inner.adjusted(18, 0, 0, 0);
        }
        p.setPen(m_fg);
        p.setFont(m_font);
        const QFontMetrics metrics(m_font);
        QTextOption option(Qt::AlignVCenter | posPaintedAlignment(Qt::AlignLeading, layoutDirection()));
        option.setTextDirection(layoutDirection());
        option.setWrapMode(QTextOption::NoWrap);
        // At its hinted width the text is drawn whole; the elided form serves a layout that gives
        // the tag less room.
        p.drawText(inner, metrics.horizontalAdvance(m_text) <= inner.width() ? m_text
                                                                             : metrics.elidedText(m_text, Qt::ElideRight, inner.width()),
                   option);
    }

private:
    QString m_glyph;
    QString m_text;
    QFont m_font;
    QColor m_fg;
    QColor m_bg;
    std::optional<QColor> m_border;
};

// A label of its own size and weight, coloured by the style sheet's text role for `colour`.
QLabel *appOrderLabel(const QString &text, int pixelSize, QFont::Weight weight, PosColorRole colour, QWidget *parent)
{
    QLabel *label = PosKit::label(text, posTextRole(colour), parent);
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    label->setFont(f);
    return label;
}

// The guest's notes: an amber box whose text wraps over as many lines as it needs.
class AppOrderNoteBox : public QWidget
{
public:
    // The icon stays beside the first line because it is aligned to the top, while the label takes
    // the remaining width and wraps. That makes the box's height depend on its width, which the
    // card passes on through heightForWidth.
    AppOrderNoteBox(const QString &notes, QWidget *parent)
        : QWidget(parent)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(PosPadding::compactRow);
        row->setSpacing(PosSpace::small);
        const QColor ink = posRoleColor(PosColorRole::attention);
        row->addWidget(new PosIconView(PosIcons::stickyNote, 16, ink, this), 0, Qt::AlignTop);
        m_text = appOrderLabel(notes, PosTextSize::body, QFont::DemiBold, PosColorRole::attention, this);
        m_text->setObjectName(QStringLiteral("notesText"));
        m_text->setWordWrap(true);
        row->addWidget(m_text, 1);
    }
    QLabel *text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(posRoleColor(PosColorRole::attentionLine), 1));
        p.setBrush(posRoleColor(PosColorRole::attentionGround));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), PosRadius::tile, PosRadius::tile);
    }

private:
    QLabel *m_text;
};


// An unknown service type gets the receipt glyph, so a new value from the server still yields a
// tag.
QString appOrderServiceGlyph(const QString &serviceType)
{
    if (serviceType == QLatin1String("delivery"))
        return PosIcons::moped;
    if (serviceType == QLatin1String("pickup"))
        return PosIcons::storefront;
    if (serviceType == QLatin1String("dine_in"))
        return PosIcons::restaurantMenu;
    return PosIcons::receipt;
}

} // namespace

// The clock starts as the system time and can be replaced with setNow. The mode is fixed for the
// life of the card and decides, apart from the order's own status, which footer and tags are
// built.
AppOrderCard::AppOrderCard(const PosOrderSummaryEntity &order, const QString &mode, Actions actions, QWidget *parent)
    : QFrame(parent)
    , m_order(order)
    , m_mode(mode)
    , m_actions(std::move(actions))
    , m_now([] { return QDateTime::currentDateTime(); })
{
    // The card paints its own ground, stripe and border in paintEvent, so the style sheet must not
    // paint a background as well.
    setAttribute(Qt::WA_StyledBackground, false);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(kOrderCardPadding);
    m_column->setSpacing(PosSpace::none);
    m_frameAnimation = new QVariantAnimation(this);
    m_frameAnimation->setDuration(animationMs);
    m_frameAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_frameAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_frame = value.toDouble();
        update();
    });
    m_detailsAnimation = new QVariantAnimation(this);
    m_detailsAnimation->setDuration(animationMs);
    m_detailsAnimation->setEasingCurve(QEasingCurve::OutCubic);
    // The panel may be missing, since rebuild leaves it out for a closed card or an unreadable
    // order. updateGeometry lets the surrounding layout follow each step of the height.
    connect(m_detailsAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        if (m_details) {
            m_details->setMaximumHeight(value.toInt());
            updateGeometry();
        }
    });
    // Ends both directions. After collapsing, the flag is cleared first and the rebuild then
    // leaves the panel out. After expanding, the height cap is lifted, so that the panel can grow
    // later, for instance when a narrower card wraps the notes over more lines.
    connect(m_detailsAnimation, &QVariantAnimation::finished, this, [this] {
        if (m_collapsing) {
            m_collapsing = false;
            rebuild();
        } else if (m_details) {
            m_details->setMaximumHeight(QWIDGETSIZE_MAX);
            updateGeometry();
        }
    });
    // Connected last because rebuild adds its content to m_column, which must exist by then.
    PosKit::onLanguage(this, [this](const PosL10n &) { rebuild(); });
}

void AppOrderCard::setOrder(const PosOrderSummaryEntity &order)
{
    // A poll hands every card its order again: only a card whose order changed is rebuilt.
    if (order.id() == m_order.id() && order.status() == m_order.status() && order.order() == m_order.order())
        return;
    // m_rebuilds counts only the rebuilds caused by a changed order, not those for language, clock
    // or folding.
    m_order = order;
    ++m_rebuilds;
    rebuild();
}

// Sets the state at once, without animation. Both animations are stopped and the border value is
// set even when the state already matches, so a fold still under way is cut short. Stopping midway
// does not run the finished handler, hence the collapsing flag is cleared by hand.
void AppOrderCard::setExpanded(bool expanded)
{
    m_detailsAnimation->stop();
    m_frameAnimation->stop();
    m_collapsing = false;
    m_frame = expanded ? 1.0 : 0.0;
    if (m_expanded == expanded)
        return;
    m_expanded = expanded;
    rebuild();
}

void AppOrderCard::toggleExpanded()
{
    const bool expanding = !m_expanded;
    m_detailsAnimation->stop();
    m_frameAnimation->stop();
    // Starts from the present blend, not from 0 or 1: a click while the border is at 0.4 continues
    // from 0.4 without a jump.
    m_frameAnimation->setStartValue(m_frame);
    m_frameAnimation->setEndValue(expanding ? 1.0 : 0.0);
    m_expanded = expanding;
    // Collapsing keeps the panel until it has shrunk away.
    m_collapsing = !expanding;
    // Must follow the two flags and precede the measuring: it reads them to decide on the panel,
    // and it replaces the panel that m_details points to.
    rebuild();
    if (m_details) {
        // With a full height of 120, expanding moves the cap from 0 to 120 and collapsing from 120
        // to 0. The cap is set before the animation starts, so the fresh panel does not show at
        // its full height first.
        const int full = m_details->sizeHint().height();
        m_details->setMaximumHeight(expanding ? 0 : full);
        m_detailsAnimation->setStartValue(expanding ? 0 : full);
        m_detailsAnimation->setEndValue(expanding ? full : 0);
        m_detailsAnimation->start();
    } else {
        // Without a panel no height animation runs, so nothing else would clear the flag.
        m_collapsing = false;
    }
    m_frameAnimation->start();
}

void AppOrderCard::setNow(std::function<QDateTime()> now)
{
    m_now = std::move(now);
    rebuild();
}

// Updates only the age text and returns true only when it changed. This spares a full rebuild as
// time passes, which setOrder would not notice because the order itself stays the same.
bool AppOrderCard::refreshTime()
{
    // rebuild stores an AppOrderTag here or leaves it null when the card shows no time, so the
    // static cast holds. The class has no Q_OBJECT macro, which rules out qobject_cast to it.
    auto *chip = static_cast<AppOrderTag *>(m_timeChip.data());
    if (!chip)
        return false;
    const std::optional<PosAppOrderDetailView> view = AppOrderFormat::readableView(m_order);
    const std::optional<QString> time = AppOrderFormat::timeAgo(posL10n(), view ? view->createdAt : std::nullopt, m_now());
    if (!time || *time == chip->text())
        return false;
    chip->setText(*time);
    return true;
}

// Uses the same creation time and the same clock as the tag's text, so that the two agree. An
// unreadable order passes on no creation time.
std::optional<QDateTime> AppOrderCard::timeChangesAt() const
{
    const std::optional<PosAppOrderDetailView> view = AppOrderFormat::readableView(m_order);
    return AppOrderFormat::timeAgoChangesAt(view ? view->createdAt : std::nullopt, m_now());
}

// Wrapping notes and tags make the height depend on the width. Without such content the answer is
// the layout's hinted height instead of the -1 that QWidget gives by default.
int AppOrderCard::heightForWidth(int width) const
{
    return m_column->hasHeightForWidth() ? m_column->totalHeightForWidth(width) : m_column->totalSizeHint().height();
}

void AppOrderCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath frame;
    frame.addRoundedRect(box, PosRadius::panel, PosRadius::panel);
    p.fillPath(frame, posRoleColor(PosColorRole::surface));
    p.save();
    // The clip rounds the corners of the 4-pixel stripe to the card's shape. It is lifted again
    // before the border is drawn, because it would cut off the outer half of that line.
    p.setClipPath(frame);
    p.fillRect(QRectF(0, 0, width(), 4), posRoleColor(PosColorRole::accent));
    p.restore();
    // The border turns red while expanded; the frame animation blends the two.
    const QColor open = posRoleColor(PosColorRole::accent, 0.45);
    const QColor closed = posRoleColor(PosColorRole::line);
    // 0 is closed and 1 is open. Each channel, alpha included, moves in a straight line: at 0.5
    // the border lies halfway between the two colours.
    const double t = std::clamp(m_frame, 0.0, 1.0);
    const QColor border = QColor::fromRgbF(closed.redF() + (open.redF() - closed.redF()) * t,
                                           closed.greenF() + (open.greenF() - closed.greenF()) * t,
                                           closed.blueF() + (open.blueF() - closed.blueF()) * t,
                                           closed.alphaF() + (open.alphaF() - closed.alphaF()) * t);
    p.setPen(QPen(border, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(frame);
}

// Builds everything into one new m_content widget, so that replacing the old content is a single
// step. It reads m_expanded and m_collapsing but does not change them; callers set them first.
void AppOrderCard::rebuild()
{
    const PosL10n &l10n = posL10n();
    // An order with a figure no reader takes is still shown, with its number, its status, what
    // went wrong and its accept and reject.
    const std::optional<PosAppOrderDetailView> readable = AppOrderFormat::readableView(m_order);
    // The fallback view is blank except for the number and the status. Parts that would show a
    // figure from it are guarded by `readable`, as a default value would look like real data.
    PosAppOrderDetailView view = readable.value_or(PosAppOrderDetailView{});
    if (!readable) {
        view.id = m_order.id().value_or(0);
        view.status = m_order.status();
    }
    // Removed from the layout and hidden at once, so that the old content takes no room beside the
    // new one while it waits for deletion.
    if (m_content) {
        // Deferred: the rebuild may run inside a click of one of its buttons.
        m_column->removeWidget(m_content);
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = new QWidget(this);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(PosPadding::none);
    column->setSpacing(PosSpace::small);
    m_column->addWidget(m_content);

    // Head: number and status, the amount at the end; the amount goes under them on a card too
    // narrow for all three, so that no figure is cut.
    auto *head = new PosSpreadRowLayout(nullptr, PosSpace::small);
    column->addLayout(head);
    // Number and status share one widget, so the head row moves them as a unit when the amount has
    // to go below.
    auto *title = new QWidget(m_content);
    auto *titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(PosPadding::none);
    titleRow->setSpacing(PosSpace::small);
    QLabel *number = appOrderLabel(QStringLiteral("#") + QString::number(view.id), PosTextSize::title, QFont::Black, PosColorRole::text,
                                   title);
    number->setObjectName(QStringLiteral("number"));
    titleRow->addWidget(number);
    const AppOrderFormat::Status status = AppOrderFormat::status(l10n, view.status);
    // Decided by the card's mode, not by the order's status. A pending card gets a stronger status
    // fill and an outline, no table tag, and the two decision buttons.
    const bool pending = m_mode == QLatin1String("pending");
    auto *pill = new AppOrderTag(QString(), status.label, status.color, PosColors::withAlpha(status.color, pending ? 0.2 : 0.12),
                                 pending ? std::optional(PosColors::withAlpha(status.color, 0.5)) : std::nullopt, title,
                                 true);
    pill->setObjectName(QStringLiteral("status"));
    titleRow->addWidget(pill, 0, Qt::AlignVCenter);
    head->addWidget(title);
    // Left out for an unreadable order, whose blank view has no true total to show.
    if (readable) {
        QLabel *amountLabel = appOrderLabel(AppOrderFormat::amountLabel(view.total, view.currency, layoutDirection()),
                                            PosTextSize::figure, QFont::Black, PosColorRole::accent, m_content);
        amountLabel->setObjectName(QStringLiteral("amount"));
        head->addWidget(amountLabel);
    }
    if (!readable) {
        QLabel *unreadable = appOrderLabel(AppOrderFormat::unreadableText(l10n), PosTextSize::body, QFont::DemiBold,
                                           PosColorRole::danger, m_content);
        unreadable->setObjectName(QStringLiteral("unreadable"));
        unreadable->setWordWrap(true);
        column->addWidget(unreadable);
    }

    if (!view.tableLabel.isEmpty() && !pending) {
        auto *table = new AppOrderTag(PosIcons::tableRestaurant, view.tableLabel, posRoleColor(PosColorRole::accent),
                                      posRoleColor(PosColorRole::accent, 0.08), std::nullopt, m_content, true);
        table->setObjectName(QStringLiteral("table"));
        column->addWidget(table, 0, Qt::AlignLeading);
    }
    const std::optional<QString> time = AppOrderFormat::timeAgo(l10n, view.createdAt, m_now());
    // Cleared before the tags are built: when no time is shown, refreshTime then finds null
    // instead of a tag of the old content.
    m_timeChip = nullptr;
    if (readable) {
        auto *chips = new QWidget(m_content);
        auto *flow = new PosFlowLayout(chips, 6, 6);
        flow->setContentsMargins(PosPadding::none);
        const QColor grey = posRoleColor(PosColorRole::mutedText);
        if (!view.serviceType.isEmpty()) {
            auto *service = new AppOrderTag(appOrderServiceGlyph(view.serviceType),
                                            AppOrderFormat::serviceLabel(l10n, view.serviceType), grey, posRoleColor(PosColorRole::chipGround),
                                            std::nullopt, chips);
            service->setObjectName(QStringLiteral("service"));
            flow->addWidget(service);
        }
        // Counts order lines, not pieces: one line with a quantity of 3 adds 1.
        auto *count = new AppOrderTag(PosIcons::receiptLong,
                                      l10n.tCount(QStringLiteral("orders.itemCount"), view.lines.size()),
                                      grey, posRoleColor(PosColorRole::chipGround), std::nullopt, chips);
        count->setObjectName(QStringLiteral("itemCount"));
        flow->addWidget(count);
        if (time) {
            auto *clock = new AppOrderTag(PosIcons::schedule, *time, grey, posRoleColor(PosColorRole::chipGround), std::nullopt, chips);
            clock->setObjectName(QStringLiteral("time"));
            flow->addWidget(clock);
            m_timeChip = clock;
        }
        column->addWidget(chips);

        // Phone and address.
        auto *phoneRow = new QHBoxLayout;
        phoneRow->setSpacing(PosSpace::small);
        auto *phoneIcon = new PosIconView(PosIcons::phone, 16, posRoleColor(PosColorRole::accent), m_content);
        phoneIcon->setBadge(28, posRoleColor(PosColorRole::accent, 0.1), PosRadius::control);
        phoneRow->addWidget(phoneIcon);
        // Isolated as left-to-right text, so that a leading "+" and the digit groups keep their
        // order in a right-to-left interface.
        auto *phone = new PosElidedLabel(PosBidi::isolateLtr(view.phone), 1, m_content);
        phone->setObjectName(QStringLiteral("phone"));
        QFont phoneFont = phone->font();
        phoneFont.setPixelSize(PosTextSize::emphasis);
        phoneFont.setWeight(QFont::Bold);
        phone->setFont(phoneFont);
        phoneRow->addWidget(phone, 1);
        column->addLayout(phoneRow);
        if (!view.address.isEmpty()) {
            auto *addressRow = new QHBoxLayout;
            addressRow->setSpacing(PosSpace::small);
            addressRow->addWidget(new PosIconView(PosIcons::place, 16, posRoleColor(PosColorRole::mutedText), m_content), 0, Qt::AlignTop);
            // Opening the card also gives the address more room, four lines instead of two. While
            // collapsing it is back to two at once, since m_expanded is already false.
            auto *address = new PosElidedLabel(view.address, m_expanded ? 4 : 2, m_content);
            address->setObjectName(QStringLiteral("address"));
            setPosRole(address, PosRoles::mutedText);
            addressRow->addWidget(address, 1);
            column->addLayout(addressRow);
        }
    }

    // Footer actions.
    if (pending) {
        auto *actions = new QHBoxLayout;
        actions->setSpacing(PosSpace::small);
        auto *reject = new PosStyledButton(l10n.t(QStringLiteral("orders.reject")),
                                           PosButtonLook{.background = posRoleColor(PosColorRole::surface), .foreground = posRoleColor(PosColorRole::danger),
                                                         .border = posRoleColor(PosColorRole::danger), .radius = PosRadius::tile, .verticalPadding = 10},
                                           m_content);
        reject->setObjectName(QStringLiteral("reject"));
        reject->setMinimumHeight(PosSize::cardAction);
        auto *accept = new PosStyledButton(l10n.t(QStringLiteral("orders.accept")),
                                           PosButtonLook{.background = posRoleColor(PosColorRole::accent), .foreground = posRoleColor(PosColorRole::onAccent),
                                                         .border = std::nullopt, .radius = PosRadius::tile, .verticalPadding = 10},
                                           m_content);
        accept->setObjectName(QStringLiteral("accept"));
        accept->setMinimumHeight(PosSize::cardAction);
        // The callbacks are looked up at the click, and a card given none does nothing. The
        // handler may cause a rebuild that replaces this very button, which the deferred deletion
        // allows for.
        connect(reject, &QPushButton::clicked, this, [this] {
            if (m_actions.onReject)
                m_actions.onReject();
        });
        connect(accept, &QPushButton::clicked, this, [this] {
            if (m_actions.onAccept)
                m_actions.onAccept();
        });
        // The stretch factors 1 and 2 give accept about twice the width of reject.
        actions->addWidget(reject, 1);
        actions->addWidget(accept, 2);
        column->addLayout(actions);
    } else if (readable && m_mode != QLatin1String("history")) {
        // All of these are needed: a status of "open" or "preparing", a floor table to open, and a
        // caller that handles it. If one is missing, the driver hint takes the button's place;
        // history cards get neither.
        const bool openable = (view.status == QLatin1String("open") || view.status == QLatin1String("preparing"))
                              && view.posFloorTableId && m_actions.onOpenTable;
        if (openable) {
            QString text = l10n.t(QStringLiteral("orders.openDelivery"));
            if (!view.tableLabel.isEmpty())
                text += QStringLiteral(" · ") + view.tableLabel;
            auto *open = new PosStyledButton(text,
                                             PosButtonLook{.background = posRoleColor(PosColorRole::accent), .foreground = posRoleColor(PosColorRole::onAccent),
                                                           .border = std::nullopt, .radius = PosRadius::tile, .verticalPadding = 10},
                                             m_content);
            open->setObjectName(QStringLiteral("openTable"));
            open->setGlyph(PosIcons::moped);
            open->setMinimumHeight(PosSize::cardAction);
            // Copied out because `view` is a local of rebuild and is gone by the time of the
            // click.
            const qint64 tableId = *view.posFloorTableId;
            connect(open, &QPushButton::clicked, this, [this, tableId] {
                if (m_actions.onOpenTable)
                    m_actions.onOpenTable(tableId);
            });
            column->addWidget(open);
        } else {
            auto *hint = new AppOrderTag(PosIcons::infoOutline, l10n.t(QStringLiteral("orders.driverCompletesHint")),
                                         posRoleColor(PosColorRole::mutedText), posRoleColor(PosColorRole::chipGround), std::nullopt, m_content);
            hint->setObjectName(QStringLiteral("driverHint"));
            column->addWidget(hint);
        }
    }

    // The details toggle and panel.
    const bool toggle = readable && (!view.notes.isEmpty() || !view.lines.isEmpty() || m_mode == QLatin1String("active"));
    if (toggle) {
        // An open card offers to collapse. A closed one names its number of lines, or uses a
        // general text when it has none.
        QString label;
        if (m_expanded)
            label = l10n.t(QStringLiteral("orders.collapseDetails"));
        else if (view.lines.isEmpty())
            label = l10n.t(QStringLiteral("orders.expandDetails"));
        else
            label = l10n.t(QStringLiteral("orders.showItems"), {{QStringLiteral("n"), view.lines.size()}});
        const QColor fg = m_expanded ? posRoleColor(PosColorRole::accent) : posRoleColor(PosColorRole::mutedText);
        auto *button = new PosStyledButton(label,
                                           PosButtonLook{.background = m_expanded ? posRoleColor(PosColorRole::accent, 0.08)
                                                                                  : posRoleColor(PosColorRole::chipGround),
                                                         .foreground = fg, .border = std::nullopt, .radius = PosRadius::tile,
                                                         .verticalPadding = 10, .horizontalPadding = 10},
                                           m_content);
        button->setObjectName(QStringLiteral("toggle"));
        button->setGlyph(m_expanded ? PosIcons::expandLess : PosIcons::expandMore);
        button->setMinimumHeight(PosTap::minimum);
        connect(button, &QPushButton::clicked, this, &AppOrderCard::toggleExpanded);
        column->addWidget(button);
    } else {
        column->addSpacing(PosSpace::regular);
    }
    // Reset first, so that the animation handlers do not touch the panel of the old content when
    // no new one is built.
    m_details = nullptr;
    // m_collapsing keeps the panel although m_expanded is already false; otherwise there would be
    // nothing left to shrink. The test does not depend on the toggle, because setExpanded can open
    // the card too.
    if (readable && (m_expanded || m_collapsing)) {
        auto *panel = new QWidget(m_content);
        m_details = panel;
        panel->setObjectName(QStringLiteral("details"));
        auto *details = new QVBoxLayout(panel);
        details->setContentsMargins(QMargins(0, PosSpace::tight, 0, 0));
        details->setSpacing(PosSpace::snug);
        if (!view.notes.isEmpty()) {
            auto *note = new AppOrderNoteBox(view.notes, panel);
            note->setObjectName(QStringLiteral("notes"));
            details->addWidget(note);
        }
        // At most ten rows are built, which bounds the card's height. An order of 13 lines shows
        // ten rows and a closing line for the other 3.
        const int shown = std::min<int>(10, view.lines.size());
        for (int i = 0; i < shown; ++i) {
            const PosAppOrderLineView &line = view.lines.at(i);
            auto *row = new QHBoxLayout;
            row->setSpacing(PosSpace::small);
            // 2.0 is written "2" and 1.25 stays "1.25".
            QLabel *qty = appOrderLabel(PosQtyText::wholeOrShortest(line.qty), PosTextSize::caption, QFont::Bold, PosColorRole::text, panel);
            qty->setObjectName(QStringLiteral("itemQty"));
            // A square for a short figure, as wide as a long one needs: a quantity is shown whole.
            qty->setMinimumSize(PosSize::qtyBadge, PosSize::qtyBadge);
            qty->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            qty->setAlignment(Qt::AlignCenter);
            row->addWidget(qty);
            auto *name = new PosElidedLabel(line.name, 1, panel);
            name->setObjectName(QStringLiteral("itemName"));
            row->addWidget(name, 1);
            // A line without a total shows only its quantity and name; a missing total is not
            // written as 0. A total of 12500 reads "12,500", isolated so that a right-to-left row
            // does not reorder it.
            if (line.lineTotal)
                row->addWidget(appOrderLabel(PosBidi::isolateLtr(PosMoneyText::grouped(*line.lineTotal)), PosTextSize::body, QFont::Bold,
                                             PosColorRole::text, panel));
            details->addLayout(row);
        }
        if (view.lines.size() > 10) {
            QLabel *more = appOrderLabel(l10n.tCount(QStringLiteral("orders.moreItems"), view.lines.size() - 10),
                                         PosTextSize::caption, QFont::Bold, PosColorRole::mutedText, panel);
            more->setObjectName(QStringLiteral("moreItems"));
            details->addWidget(more);
        }
        column->addWidget(panel);
    }
    // A card stretched to its row's height keeps its content at the top.
    column->addStretch(1);
    // The new content may have another height, so the surrounding layout is asked to measure the
    // card again as well as to repaint it.
    update();
    updateGeometry();
}

#include "moc_app_order_card.cpp"
