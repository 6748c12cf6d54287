/*
 * Builds the widgets that a report section is put together from. reportSectionPage makes the
 * scrolling page and returns the column a section fills. ReportHeadline and ReportFoldCard lay out
 * labels from reportSectionLabel inside the frame that ReportCard paints, and
 * reportUnreadablePanel hides a section's parts behind an error panel. Labels get their colour
 * from a style role, while tags, strips, badges and buttons hold colour values fixed when they are
 * built.
 */
#include "screens/settings/pos_report_section_parts.h"

#include "screens/settings/pos_period_filter_bar.h"
#include "screens/settings/pos_settings_sections.h"
#include "theme/pos_color_role.h"
#include "theme/pos_metrics.h"
#include "theme/pos_painted_alignment.h"
#include "theme/pos_theme.h"
#include "widgets/pos_app_error_state.h"
#include "widgets/pos_icon_view.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_settings_ui.h"
#include "widgets/pos_styled_button.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

QLabel *reportSectionLabel(const QString &text, int pixelSize, QFont::Weight weight, PosColorRole colour,
                           QWidget *parent)
{
    QLabel *label = PosKit::label(text, nullptr, parent);
    // Starts from the label's own font, so only the size and weight change and the family stays.
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    label->setFont(f);
    reportSectionColour(label, colour);
    return label;
}

void reportSectionColour(QWidget *widget, PosColorRole colour)
{
    PosKit::setRole(widget, posTextRole(colour));
    widget->ensurePolished();
}

QString reportAmountText(const QString &money, Qt::LayoutDirection direction)
{
    // One isolate character (U+2066 to U+2069) anywhere is enough to return the text untouched,
    // since it has already been laid out and would otherwise be wrapped a second time. A text
    // without one, the empty text included, goes through posSettingsAmountText.
    for (const QChar c : money)
        if (c.unicode() >= 0x2066 && c.unicode() <= 0x2069)
            return money;
    return posSettingsAmountText(money, direction);
}

ReportTag::ReportTag(const QString &glyph, const QString &text, const ReportTagLook &look, QWidget *parent)
    : QWidget(parent)
    , m_glyph(glyph)
    , m_text(text)
    , m_look(look)
{
    // This copy is used both for measuring and for painting, so the width asked for in sizeHint
    // matches the text drawn.
    m_font = font();
    m_font.setPixelSize(PosTextSize::caption);
    m_font.setWeight(QFont::DemiBold);
    // Maximum lets a layout squeeze the tag below its hint, down to minimumSizeHint, but never
    // stretch it; the height stays fixed.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setAccessibleName(text);
}

void ReportTag::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    // The width hint depends on the text, so the layout has to be told as well; update() alone
    // would repaint the new text in the old width.
    updateGeometry();
    update();
}

QSize ReportTag::sizeHint() const
{
    // The glyph takes 16 pixels and a gap of 4. The 24 covers the 10-pixel inset on each side and
    // 4 pixels to spare: a text 50 pixels wide with a glyph asks for 94, and painting leaves it
    // 54. These numbers have to change together with those in paintEvent.
    const int glyphWidth = m_glyph.isEmpty() ? 0 : 20;
    return {glyphWidth + QFontMetrics(m_font).horizontalAdvance(m_text) + 24, 26};
}

QSize ReportTag::minimumSizeHint() const
{
    // A tag with a hint of 94 may shrink to 48, where its text is elided; one with a hint of 40
    // keeps 40, so the minimum never exceeds the hint.
    return {std::min(sizeHint().width(), 48), 26};
}

void ReportTag::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(m_look.border ? QPen(*m_look.border, 1) : Qt::NoPen);
    p.setBrush(m_look.background);
    // The half-pixel inset puts the 1-pixel border on whole pixels: in a tag 100 wide the outline
    // runs from 0.5 to 99.5, and the pen covers 0 to 1 and 99 to 100. Without it the outer half of
    // the line would be cut off.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), PosRadius::control, PosRadius::control);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QRect inner = rect().adjusted(10, 0, -10, 0);
    if (!m_glyph.isEmpty()) {
        // QRect::right() is the last pixel inside the rectangle, hence 15 for a box of 16. In a
        // tag 100 wide, inner spans 10 to 89, so the box spans 74 to 89 from right to left and 10
        // to 25 from left to right.
        const QRect box = rtl ? QRect(inner.right() - 15, 0, 16, height()) : QRect(inner.left(), 0, 16, height());
        PosIcons::paint(p, box, m_glyph, m_look.foreground, 15);
        inner = rtl ? inner.adjusted(0, 0, -20, 0) : inner.adjusted(20, 0, 0, 0);
    }
    p.setPen(m_look.foreground);
    p.setFont(m_font);
    QTextOption option(Qt::AlignVCenter | posPaintedAlignment(Qt::AlignLeading, layoutDirection()));
    option.setTextDirection(layoutDirection());
    option.setWrapMode(QTextOption::NoWrap);
    // Elided only when it does not fit: eliding drops the direction marks of an isolated name.
    const QFontMetrics metrics(m_font);
    p.drawText(inner, metrics.horizontalAdvance(m_text) <= inner.width() ? m_text : metrics.elidedText(m_text, Qt::ElideRight, inner.width()),
               option);
}

ReportCard::ReportCard(QWidget *parent, std::optional<QColor> strip)
    : QFrame(parent)
    , m_strip(strip)
{
    // Vertically the card never grows past its hint, so spare height in a column is left to other
    // items instead of stretching the card.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

void ReportCard::setStrip(std::optional<QColor> strip)
{
    m_strip = strip;
    update();
}

void ReportCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), PosRadius::panel, PosRadius::panel);
    // The surface and line colours are looked up at each paint, whereas the strip keeps the colour
    // it was given until setStrip.
    p.fillPath(frame, posRoleColor(PosColorRole::surface));
    if (m_strip) {
        p.save();
        // The clip cuts the square ends of the strip to the card's rounded corners. It is lifted
        // before the border is drawn, because it would cut away the outer half of that line; the
        // border then also lies over the strip.
        p.setClipPath(frame);
        p.fillRect(QRectF(0, 0, width(), 4), *m_strip);
        p.restore();
    }
    p.setPen(QPen(posRoleColor(PosColorRole::line), 1));
    p.drawPath(frame);
}

PosAppErrorState *reportUnreadablePanel(PosAppErrorState *shown, bool unreadable, QVBoxLayout *column, QWidget *before,
                                        const QList<QWidget *> &parts, const std::function<void()> &retry)
{
    // The old panel goes first, which also takes it out of the column, so the index looked up
    // below no longer counts it. Null is fine here, as on the first update.
    delete shown;
    PosAppErrorState *panel = nullptr;
    if (unreadable) {
        // The retry is captured by copy because the panel outlives this call and the reference may
        // not. An empty function makes the button do nothing.
        panel = new PosAppErrorState(AppErrorKind::badResponse, std::nullopt, [retry] {
            if (retry)
                retry();
        }, PosErrorLayout::compact, before->parentWidget());
        panel->setObjectName(QStringLiteral("unreadable"));
        // The panel takes the place of `before` and pushes it down: with `before` at index 2, the
        // panel gets 2 and `before` becomes 3. Hiding `before` does not disturb this, as hidden
        // widgets keep their place in the layout.
        column->insertWidget(column->indexOf(before), panel);
    }
    // Null entries are skipped. When the answer reads, every part is shown, so a caller that wants
    // one hidden for its own reasons has to hide it after this call.
    for (QWidget *part : parts)
        if (part)
            part->setVisible(!unreadable);
    return panel;
}

QVBoxLayout *reportSectionPage(QWidget *owner, QScrollArea **scroll, PosPeriodFilterBar **filter)
{
    // The owner must not have a layout yet, as Qt refuses a second one. Both out pointers are
    // written without a check and must not be null.
    auto *outer = new QVBoxLayout(owner);
    outer->setContentsMargins(PosPadding::none);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(PosPadding::none);
    column->setSpacing(PosSpace::none);
    *scroll = PosSettingsUi::settingsScrollPage(content);
    (*scroll)->setObjectName(QStringLiteral("sectionScroll"));
    outer->addWidget(*scroll);
    *filter = new PosPeriodFilterBar(PosPeriodFilterInputs{});
    (*filter)->setObjectName(QStringLiteral("periodFilter"));
    // The filter is created without a parent; adding it to the column makes it a child of the
    // content widget.
    column->addWidget(*filter);
    column->addSpacing(PosSpace::wide);
    return column;
}

QWidget *reportDivider(QWidget *parent, bool vertical)
{
    auto *line = new QFrame(parent);
    // A vertical line is fixed in both directions, while a horizontal one fixes only its height
    // and takes the width its layout gives.
    if (vertical)
        line->setFixedSize(1, PosSize::statDivider);
    else
        line->setFixedHeight(1);
    setPosRole(line, PosRoles::divider);
    return line;
}

ReportHeadline::ReportHeadline(PosColorRole accent, QWidget *parent)
    : ReportCard(parent, posRoleColor(accent))
{
    setObjectName(QStringLiteral("headline"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(PosPadding::headline);
    row->setSpacing(PosSpace::medium);
    auto *start = new QVBoxLayout;
    start->setSpacing(PosSpace::tight);
    m_caption = reportSectionLabel(QString(), PosTextSize::body, QFont::DemiBold, PosColorRole::mutedText, this);
    m_caption->setObjectName(QStringLiteral("caption"));
    m_value = reportSectionLabel(QString(), PosTextSize::headline, QFont::Black, PosColorRole::text, this);
    m_value->setObjectName(QStringLiteral("value"));
    m_note = reportSectionLabel(QString(), PosTextSize::body, QFont::Normal, PosColorRole::mutedText, this);
    m_note->setObjectName(QStringLiteral("note"));
    m_note->setWordWrap(true);
    m_period = reportSectionLabel(QString(), PosTextSize::caption, QFont::DemiBold, accent, this);
    m_period->setObjectName(QStringLiteral("period"));
    m_period->setWordWrap(true);
    start->addWidget(m_caption);
    start->addWidget(m_value);
    start->addWidget(m_note);
    start->addWidget(m_period);
    // The stretch hands all spare width to the texts, so the end column takes only what its
    // buttons need and nothing while it is empty.
    row->addLayout(start, 1);
    m_end = new QVBoxLayout;
    m_end->setSpacing(PosSpace::small);
    row->addLayout(m_end);
}

void ReportHeadline::setTexts(const QString &caption, const QString &value, const QString &note, const QString &period)
{
    m_caption->setText(caption);
    // The amount is arranged for the direction the card has now, so the texts have to be set again
    // after the direction changes.
    m_value->setText(reportAmountText(value, layoutDirection()));
    m_note->setText(note);
    m_period->setText(period);
    PosKit::setShown(m_period, !period.isEmpty());
}

ReportFoldCard::ReportFoldCard(const QString &glyph, const QString &title, const QString &subtitle, bool open,
                               QWidget *parent)
    : ReportCard(parent)
    , m_glyph(glyph)
    , m_open(open)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(PosPadding::none);
    column->setSpacing(PosSpace::none);
    m_head = new QWidget(this);
    m_head->setObjectName(QStringLiteral("head"));
    m_head->setCursor(Qt::PointingHandCursor);
    m_head->setMinimumHeight(PosSize::foldHead);
    // The filter lets the card handle taps while the head stays a plain QWidget.
    m_head->installEventFilter(this);
    m_headRow = new QHBoxLayout(m_head);
    m_headRow->setContentsMargins(PosPadding::panel);
    m_headRow->setSpacing(PosSpace::medium);
    auto *badge = new PosIconView(glyph, 20, posRoleColor(PosColorRole::accent), m_head);
    badge->setObjectName(QStringLiteral("badge"));
    badge->setBadge(40, posRoleColor(PosColorRole::accent, 0.1));
    m_headRow->addWidget(badge);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(PosSpace::hairline);
    QLabel *titleLabel = reportSectionLabel(title, PosTextSize::emphasis, QFont::Bold, PosColorRole::text, m_head);
    titleLabel->setObjectName(QStringLiteral("title"));
    titleLabel->setWordWrap(true);
    QLabel *subtitleLabel = reportSectionLabel(subtitle, PosTextSize::caption, QFont::Normal, PosColorRole::mutedText, m_head);
    subtitleLabel->setObjectName(QStringLiteral("subtitle"));
    subtitleLabel->setWordWrap(true);
    texts->addWidget(titleLabel);
    texts->addWidget(subtitleLabel);
    m_headRow->addLayout(texts, 1);
    column->addWidget(m_head);
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("body"));
    m_bodyColumn = new QVBoxLayout(m_body);
    m_bodyColumn->setContentsMargins(PosPadding::none);
    m_bodyColumn->setSpacing(PosSpace::none);
    // The divider is the first item of the body, so it disappears with it when the card closes;
    // section content is added after it through bodyColumn().
    m_bodyColumn->addWidget(reportDivider(m_body));
    column->addWidget(m_body);
    m_body->setVisible(open);
}

void ReportFoldCard::addEndWidget(QWidget *widget)
{
    // As a child of the head, a widget that accepts mouse events, such as a button, keeps its own
    // clicks; one that ignores them lets the click through to the head, which folds the card.
    widget->setParent(m_head);
    m_headRow->addWidget(widget, 0, Qt::AlignVCenter);
}

void ReportFoldCard::setOpen(bool open)
{
    m_open = open;
    PosKit::setShown(m_body, open);
}

bool ReportFoldCard::eventFilter(QObject *watched, QEvent *event)
{
    // Taking the press stops it from travelling on to the widgets behind the card. Nothing toggles
    // until the release.
    if (watched == m_head && event->type() == QEvent::MouseButtonPress)
        return true;
    if (watched == m_head && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Qt sends the release to the widget that was pressed even when the pointer has since left
        // it, so the position is checked: sliding off the head before letting go cancels the tap.
        // Releases of other buttons are taken too, but toggle nothing.
        if (mouse->button() == Qt::LeftButton && m_head->rect().contains(mouse->position().toPoint()))
            setOpen(!m_open);
        return true;
    }
    return ReportCard::eventFilter(watched, event);
}

PosStyledButton *reportTonalButton(const QString &glyph, const QString &text, QWidget *parent)
{
    auto *button = new PosStyledButton(text,
                                       PosButtonLook{.background = posRoleColor(PosColorRole::accent, 0.1),
                                                     .foreground = posRoleColor(PosColorRole::accent), .border = std::nullopt, .radius = PosRadius::card,
                                                     .verticalPadding = 12, .horizontalPadding = 16},
                                       parent);
    button->setGlyph(glyph);
    button->setMinimumHeight(PosTap::minimum);
    // Without this, Enter in a dialog could press the button as an automatic default.
    button->setAutoDefault(false);
    return button;
}

// Differs from the tonal button only in its transparent background and its horizontal padding of
// 10 instead of 16.
PosStyledButton *reportTextButton(const QString &glyph, const QString &text, QWidget *parent)
{
    auto *button = new PosStyledButton(text,
                                       PosButtonLook{.background = Qt::transparent, .foreground = posRoleColor(PosColorRole::accent),
                                                     .border = std::nullopt, .radius = PosRadius::card, .verticalPadding = 12,
                                                     .horizontalPadding = 10},
                                       parent);
    button->setGlyph(glyph);
    button->setMinimumHeight(PosTap::minimum);
    button->setAutoDefault(false);
    return button;
}

#include "moc_pos_report_section_parts.cpp"
