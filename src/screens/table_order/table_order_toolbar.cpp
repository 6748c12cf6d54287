/*
 * Builds, lays out and paints the pieces of the table-order toolbar: the strip, its action
 * buttons, the guest counter and the signed-in user. Buttons and counter are driven by an Options
 * value; setOptions replaces it whole, callbacks included, and the widget restyles in place
 * instead of being rebuilt. Taps travel the other way, from Qt's clicked signal to the callback
 * held at that moment, so the order itself is changed by the caller. A control counts as active
 * only when it is enabled and has a callback. The user segment takes its name, role and width
 * once, at construction.
 */
#include "screens/table_order/table_order_toolbar.h"

#include "l10n/pos_l10n.h"
#include "theme/pos_color_role.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_current_user_chip.h"
#include "widgets/pos_elided_label.h"
#include "widgets/pos_icon_view.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

TableOrderToolbarStrip::TableOrderToolbarStrip(const QList<QWidget *> &segments, QWidget *parent)
    : QWidget(parent)
    , m_segments(segments)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(PosPadding::none);
    // The gap between neighbours is where the dividers are drawn.
    row->setSpacing(PosLine::hairline);
    for (QWidget *segment : segments) {
        // The strip becomes the Qt parent, so it deletes the segments with itself.
        segment->setParent(this);
        QSizePolicy policy = segment->sizePolicy();
        // Only the vertical policy changes; the horizontal one stays as the segment set it, so
        // fixed widths survive.
        policy.setVerticalPolicy(QSizePolicy::Expanding);
        segment->setSizePolicy(policy);
        row->addWidget(segment);
    }
    // The stretch takes the spare width at the trailing end, so the segments stay packed at the
    // leading edge.
    row->addStretch(1);
}

// Draws a divider only between two segments that are not hidden, so a hidden one leaves neither a
// double line nor a line at the strip's end. QRect::right() is the last pixel inside: a segment at
// x 0 and 82 px wide has right() 81, and its divider starts at 82.
void TableOrderToolbarStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QWidget *previous = nullptr;
    for (QWidget *segment : std::as_const(m_segments)) {
        if (segment->isHidden())
            continue;
        if (previous) {
            // The gap after the previous segment, which lies on its left in right-to-left pages.
            const int x = layoutDirection() == Qt::RightToLeft ? previous->geometry().left() - PosLine::hairline
                                                                : previous->geometry().right() + 1;
            painter.fillRect(QRect(x, 0, PosLine::hairline, height()), posRoleColor(PosColorRole::line));
        }
        previous = segment;
    }
}

// Creates the children once and leaves everything that depends on the options to restyle. The
// click handlers read m_options when the tap comes, so setOptions needs no new connections.
TableOrderToolbarButton::TableOrderToolbarButton(Options options, QWidget *parent)
    : QAbstractButton(parent)
    , m_options(std::move(options))
{
    setPosRole(this, PosRoles::toolbarButton);
    setCursor(Qt::PointingHandCursor);
    // A tap leaves the focus where it was, so a scanner's codes keep reaching the search field.
    setFocusPolicy(Qt::NoFocus);
    auto *column = new QVBoxLayout(this);
    // The full toolbar height holds the icon and two caption lines, centred, without margins.
    column->setContentsMargins(PosPadding::toolColumn);
    column->setSpacing(PosSpace::tight);
    column->addStretch(1);
    m_icon = new PosIconView(m_options.icon, 24, posRoleColor(PosColorRole::text), this);
    column->addWidget(m_icon, 0, Qt::AlignHCenter);
    m_caption = new PosElidedLabel(QString(), 2, this);
    m_caption->setObjectName(QStringLiteral("caption"));
    setPosRole(m_caption, PosRoles::toolbarButton);
    m_caption->setHorizontalAlignment(Qt::AlignHCenter);
    // The line height is read once, for the default state; restyle later changes only the
    // caption's colour.
    m_caption->setLineHeight(*TableOrderLooks::toolbarLabelStyle({}).height);
    // A word broken over two lines reads as two cut words.
    m_caption->setWholeWords(true);
    column->addWidget(m_caption);
    column->addStretch(1);
    PosKit::passTapsThrough(this);
    m_fade.setDuration(200);
    // Each step is stored in m_background, which paintEvent fills with. A fade that is interrupted
    // therefore continues from the colour on screen, not from its old start.
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_background = value.value<QColor>();
        update();
    });
    connect(this, &QAbstractButton::clicked, this, [this] {
        // An empty std::function throws when called; effectivelyEnabled includes the check that
        // onTap is set.
        if (effectivelyEnabled())
            m_options.onTap();
    });
    PosKit::onDisabledTap(this, [this] {
        if (m_options.onDisabledTap)
            m_options.onDisabledTap();
    });
    // The first look is set without a fade, as there is no earlier colour to start from.
    restyle(false);
}

void TableOrderToolbarButton::setOptions(Options options)
{
    m_options = std::move(options);
    restyle(true);
}

TableOrderToolbarState TableOrderToolbarButton::state() const
{
    // The values are positional: danger stands before kitchenAccent here, the reverse of their
    // order in Options. Enabled is the effective value, so a button without onTap looks disabled
    // even when its flag is true.
    return {effectivelyEnabled(), m_options.primary, m_options.danger, m_options.kitchenAccent, m_options.active};
}

// Brings every visible part in line with m_options. The caption's text has to be set before the
// width, because neededWidth measures that text.
void TableOrderToolbarButton::restyle(bool animate)
{
    const TableOrderToolbarState s = state();
    setEnabled(s.enabled);
    m_icon->setGlyph(m_options.icon);
    m_icon->setColor(TableOrderLooks::toolbarIconColor(s));
    m_caption->setText(m_options.label);
    m_caption->setVisible(!m_options.phone);
    setFixedWidth(neededWidth());
    QPalette captionPalette = m_caption->palette();
    const QColor captionColor = *TableOrderLooks::toolbarLabelStyle(s).color;
    // The colour already reflects the state, so all three groups get the same one; otherwise Qt
    // would paint a disabled caption in the palette's own disabled colour.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        captionPalette.setColor(group, QPalette::WindowText, captionColor);
    m_caption->setPalette(captionPalette);
    setToolTip(m_options.phone ? m_options.label : QString());
    setAccessibleName(m_options.label);
    const QColor target = TableOrderLooks::toolbarSegmentColor(s);
    // Fades only from a valid, different colour on a visible button; in any other case the colour
    // jumps to the target. A restyle in mid-fade starts a full new fade from the colour reached so
    // far.
    if (animate && m_background.isValid() && target != m_background && isVisible()) {
        m_fade.stop();
        m_fade.setStartValue(m_background);
        m_fade.setEndValue(target);
        m_fade.start();
    } else {
        m_fade.stop();
        m_background = target;
        update();
    }
}

// The given width, or more when the caption's longest word or its two lines need it: the strip
// scrolls when the buttons grow past its room.
int TableOrderToolbarButton::neededWidth() const
{
    // The given width is a minimum. With a width of 82, side margins of 4 and a caption that needs
    // 90, the result is 4 + 90 + 4 = 98; a caption that needs 60 leaves it at 82. Phones show no
    // caption, so there the given width stands.
    const int given = int(std::round(m_options.width));
    if (m_options.phone || m_options.label.isEmpty())
        return given;
    // Polishing applies the style sheet's font first; without it the caption could be measured in
    // another font.
    m_caption->ensurePolished();
    const QMargins margins = layout()->contentsMargins();
    return std::max(given, margins.left() + m_caption->wholeWordsWidth() + margins.right());
}

QSize TableOrderToolbarButton::sizeHint() const
{
    return {neededWidth(), layout()->sizeHint().height()};
}

void TableOrderToolbarButton::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    // The caption's font comes with the style sheet, after the first width was set.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)
        setFixedWidth(neededWidth());
}

void TableOrderToolbarButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QColor fill = m_background;
    // The pressed shade is made for this paint only, dividing the brightness by 1.08. m_background
    // stays untouched, so a running fade is not disturbed.
    if (isDown())
        fill = fill.darker(108);
    painter.fillRect(rect(), fill);
}

TableOrderGuestStepButton::TableOrderGuestStepButton(const QString &iconGlyph, QWidget *parent)
    : QAbstractButton(parent)
    , m_glyph(iconGlyph)
{
    setFixedSize(PosOrderSize::guestStep, PosOrderSize::guestStep);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_onTap)
            m_onTap();
    });
}

void TableOrderGuestStepButton::setOnTap(std::function<void()> onTap)
{
    m_onTap = std::move(onTap);
    // isActive depends on the callback, and paintEvent on isActive, so a changed callback needs a
    // repaint even when the enabled flag stays the same.
    update();
}

void TableOrderGuestStepButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool active = isActive();
    QPainterPath path;
    // The half-pixel inset keeps the 1 px outline inside the widget: on a 28 px side the path runs
    // from 0.5 to 27.5 and the pen covers 0 to 28.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), PosRadius::tag, PosRadius::tag);
    painter.fillPath(path, isDown() && active ? posRoleColor(PosColorRole::chipGround) : posRoleColor(PosColorRole::surface));
    painter.setPen(QPen(active ? posRoleColor(PosColorRole::accent, 0.35) : posRoleColor(PosColorRole::line), 1));
    painter.drawPath(path);
    PosIcons::paint(painter, rect(), m_glyph, active ? posRoleColor(PosColorRole::accent) : posRoleColor(PosColorRole::disabled), 16);
}

TableOrderToolbarGuestsSegment::TableOrderToolbarGuestsSegment(Options options, QWidget *parent)
    : QFrame(parent)
{
    m_row = new QHBoxLayout(this);
    m_row->setSpacing(PosSpace::none);
    m_people = new PosIconView(PosIcons::people, 22, posRoleColor(PosColorRole::accent), this);
    m_people->setObjectName(QStringLiteral("people"));
    m_caption = PosKit::label(QString(), PosRoles::guestsCaption, this);
    m_caption->setObjectName(QStringLiteral("caption"));
    m_minus = new TableOrderGuestStepButton(PosIcons::remove, this);
    m_minus->setObjectName(QStringLiteral("minus"));
    m_count = PosKit::label(QString(), PosRoles::guestsCount, this);
    m_count->setObjectName(QStringLiteral("count"));
    PosKit::setAlignment(m_count, Qt::AlignCenter);
    m_plus = new TableOrderGuestStepButton(PosIcons::add, this);
    m_plus->setObjectName(QStringLiteral("plus"));
    m_row->addStretch(1);
    m_row->addWidget(m_people, 0, Qt::AlignVCenter);
    m_row->addSpacing(PosSpace::snug);
    m_row->addWidget(m_caption, 0, Qt::AlignVCenter);
    m_row->addSpacing(PosSpace::snug);
    // addSpacing returns nothing, so the spacer is fetched as the row's last item, before another
    // widget follows it. The layout owns it; setOptions only resizes it.
    m_captionGap = m_row->itemAt(m_row->count() - 1)->spacerItem();
    m_row->addWidget(m_minus, 0, Qt::AlignVCenter);
    m_row->addWidget(m_count, 0, Qt::AlignVCenter);
    m_row->addWidget(m_plus, 0, Qt::AlignVCenter);
    m_row->addStretch(1);
    PosKit::onLanguage(this, [this](const PosL10n &l10n) {
        const QString guests = l10n.t(QStringLiteral("order.guests"));
        // On phones the caption is hidden, and the tooltip still gives the word.
        m_people->setToolTip(guests);
        m_caption->setText(guests);
    });
    setOptions(std::move(options));
}

// Shows the count exactly as given and never changes it: a tap on a step only runs the caller's
// callback, and the new number arrives with the next call here.
void TableOrderToolbarGuestsSegment::setOptions(Options options)
{
    m_options = std::move(options);
    const bool phone = m_options.phone;
    const int side = phone ? PosSpace::snug : PosSpace::medium;
    m_row->setContentsMargins(side, 0, side, 0);
    PosKit::setShown(m_caption, !phone);
    // The spacer after the caption goes with it.
    m_captionGap->changeSize(phone ? PosSpace::none : PosSpace::snug, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    m_count->setText(QString::number(m_options.count));
    PosKit::setRole(m_count, phone ? PosRoles::guestsCountPhone : PosRoles::guestsCount);
    const int countSide = phone ? PosSpace::tight : PosSpace::small;
    m_count->setContentsMargins(countSide, 0, countSide, 0);
    // With the count at 1, onMinus empty and onPlus set, minus is disabled and plus stays active.
    // With enabled false both steps lose their callbacks as well, whatever the caller passed.
    for (auto [step, tap] : {std::pair{m_minus, m_options.onMinus}, std::pair{m_plus, m_options.onPlus}}) {
        step->setOnTap(m_options.enabled ? tap : nullptr);
        step->setEnabled(m_options.enabled && bool(tap));
    }
    // A spacer resized with changeSize does not tell its layout; without this the row could keep
    // the old gap.
    m_row->invalidate();
}

void TableOrderToolbarGuestsSegment::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), posRoleColor(PosColorRole::softGround));
}

// Settles its width and its normal or compact form once, here. A later language change replaces
// the role's text but does not measure again.
TableOrderToolbarUserSegment::TableOrderToolbarUserSegment(const QString &displayName, const QString &role,
                                                           double width, QWidget *parent)
    : QFrame(parent)
{
    const QString name = displayName.trimmed();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(PosPadding::toolSegment);
    row->setSpacing(PosSpace::small);
    m_icon = new PosIconView(PosCurrentUserChip::roleGlyph(role), 24, posRoleColor(PosColorRole::accent), this);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    auto *column = new QVBoxLayout;
    column->setSpacing(PosSpace::none);
    column->addStretch(1);
    m_name = new PosElidedLabel(name, 1, this);
    m_name->setObjectName(QStringLiteral("name"));
    setPosRole(m_name, PosRoles::toolbarUserName);
    column->addWidget(m_name);
    m_role = PosKit::label(QString(), PosRoles::toolbarUserRole, this);
    m_role->setObjectName(QStringLiteral("role"));
    column->addWidget(m_role);
    column->addStretch(1);
    row->addLayout(column, 1);
    // Other roles have no text here, so their label is hidden and naturalWidth leaves it out.
    const bool known = role == QLatin1String("owner") || role == QLatin1String("employee");
    PosKit::setShown(m_role, known);
    if (known) {
        PosKit::onLanguage(m_role, [label = m_role, role](const PosL10n &l10n) {
            label->setText(l10n.t(QStringLiteral("role.") + role));
        });
    }
    // A name of spaces only is empty after trimming. As a hidden segment it also gets no divider
    // from the strip.
    if (name.isEmpty()) {
        setFixedWidth(0);
        PosKit::setShown(this, false);
    } else {
        setFixedWidth(int(std::round(width)));
        // A name a little too wide for the segment takes the room of a smaller icon and gap
        // before it is cut.
        if (naturalWidth() > int(std::round(width))) {
            m_icon->setGlyphSize(18);
            row->setSpacing(PosSpace::tight);
            row->setContentsMargins(PosSpace::snug, 0, PosSpace::snug, 0);
        }
    }
}

// Measures with the present icon size, margins and gap, so the result shrinks once the compact
// form is on. With margins of 12, icon 24, gap 8, name 70 and role 50 it is 12 + 24 + 8 + 70 + 1 +
// 12 = 127.
int TableOrderToolbarUserSegment::naturalWidth()
{
    if (m_name->text().isEmpty())
        return 0;
    m_name->ensurePolished();
    m_role->ensurePolished();
    // isHidden tells whether the role itself is hidden; isVisible would also be false while the
    // segment is not yet on screen, as in the constructor.
    const int text = std::max(QFontMetrics(m_name->font()).horizontalAdvance(m_name->text()),
                              m_role->isHidden() ? 0 : QFontMetrics(m_role->font()).horizontalAdvance(m_role->text()));
    const QMargins margins = layout()->contentsMargins();
    // One pixel more than the advance: a label elides at its exact advance on some scales.
    return margins.left() + m_icon->sizeHint().width() + layout()->spacing() + text + 1 + margins.right();
}

void TableOrderToolbarUserSegment::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), posRoleColor(PosColorRole::softGround));
}

#include "moc_table_order_toolbar.cpp"
