/*
 * Provides the input controls of a layout editor: a step slider, chips, a row of segments, a
 * switch tile, a radio tile, and widgets combined from these. User input leaves through callbacks
 * given to the constructors, and state comes in through the show methods and setSelected(), which
 * do not call those callbacks. Chips, segments and tiles keep their look on a tap, so the owner
 * has to answer a callback by showing the new value. The slider differs: it moves under the finger
 * first and then reports.
 */
#include "widgets/pos_layout_editor_kit.h"

#include "theme/pos_color_role.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_elided_label.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_styled_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The painted thumb is 20 across and its focus ring 26. The track starts 13 in from either edge,
// so the ring still fits at both ends.
constexpr int editorKitThumb = 24;
constexpr int editorKitBubble = 26;

PosButtonLook editorKitChipLook(bool selected)
{
    PosButtonLook look;
    look.background = selected ? posRoleColor(PosColorRole::accent) : posRoleColor(PosColorRole::chipGround);
    look.foreground = selected ? posRoleColor(PosColorRole::onAccent) : posRoleColor(PosColorRole::text);
    look.radius = PosRadius::tile;
    look.verticalPadding = 10;
    look.horizontalPadding = 16;
    return look;
}

// A segment shows its choice by a tint and a coloured border, where a chip is filled. Its side
// padding is smaller, which leaves more of a shared row to the captions.
PosButtonLook editorKitSegmentLook(bool selected)
{
    PosButtonLook look;
    look.background = selected ? posRoleColor(PosColorRole::accent, 0.12) : posRoleColor(PosColorRole::surface);
    look.foreground = selected ? posRoleColor(PosColorRole::accent) : posRoleColor(PosColorRole::text);
    look.border = selected ? posRoleColor(PosColorRole::accent) : posRoleColor(PosColorRole::line);
    look.radius = PosRadius::tile;
    look.verticalPadding = 10;
    look.horizontalPadding = 6;
    return look;
}

} // namespace

const QList<std::pair<QString, QString>> &posLayoutMarginSides()
{
    // Built on the first call and returned by reference, so callers share one list in a fixed
    // order.
    static const QList<std::pair<QString, QString>> sides{
        {QStringLiteral("marginTop"), QStringLiteral("receiptLayout.marginTop")},
        {QStringLiteral("marginBottom"), QStringLiteral("receiptLayout.marginBottom")},
        {QStringLiteral("marginLeft"), QStringLiteral("receiptLayout.marginLeft")},
        {QStringLiteral("marginRight"), QStringLiteral("receiptLayout.marginRight")}};
    return sides;
}

// ---- PosStepSlider ----

PosStepSlider::PosStepSlider(int minimum, int maximum, std::function<void(double)> onChanged, QWidget *parent)
    : QSlider(Qt::Horizontal, parent)
    , m_onChanged(std::move(onChanged))
{
    setRange(minimum, maximum);
    setSingleStep(1);
    setPageStep(1);
    // Room for the bubble above the thumb.
    setMinimumHeight(editorKitThumb + editorKitBubble + 6);
    setMinimumWidth(PosSize::sliderWidth);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QSlider::valueChanged, this, [this](int value) {
        // Calling an empty std::function throws, so a slider made without a callback has to be
        // caught here; the other controls below check theirs in the same way.
        if (m_onChanged)
            m_onChanged(double(value));
    });
}

void PosStepSlider::showValue(double value)
{
    // Rounded first and then clamped in 64 bits, since the rounded value may not fit an int: 7.6
    // on a range of 0 to 5 becomes 8 and then 5.
    const int whole = int(std::clamp<qint64>(std::llround(value), minimum(), maximum()));
    if (whole == this->value())
        return;
    // Blocked so that a value shown by the program does not come back through m_onChanged as if
    // the user had moved the thumb.
    const QSignalBlocker blocker(this);
    setValue(whole);
    update();
}

int PosStepSlider::valueAt(int x) const
{
    const double half = editorKitThumb / 2.0;
    // Has to use the same track ends as paintEvent(), or the thumb would not sit under the finger.
    // On a slider 226 wide with a range of 0 to 10, x = 63 gives (63 - 13) / 200 = 0.25, and 2.5
    // rounds to 3; from right to left the share becomes 0.75 and the value 8.
    const double left = half + 1;
    const double right = width() - half - 1;
    // A slider 26 wide or less has no track to divide by, so the share is 0 there.
    double share = right > left ? std::clamp((x - left) / (right - left), 0.0, 1.0) : 0.0;
    if (layoutDirection() == Qt::RightToLeft)
        share = 1 - share;
    return minimum() + int(std::lround(share * (maximum() - minimum())));
}

void PosStepSlider::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // The base class is not called, so a tap goes straight to the touched value instead of a page
    // step towards it. The down state marks the drag for the move and release handlers and makes
    // paintEvent() show the bubble.
    setSliderDown(true);
    setValue(valueAt(int(event->position().x())));
    update();
    event->accept();
}

void PosStepSlider::mouseMoveEvent(QMouseEvent *event)
{
    // Without a left press before it a move is no drag, and it is passed on.
    if (!isSliderDown()) {
        event->ignore();
        return;
    }
    setValue(valueAt(int(event->position().x())));
    event->accept();
}

void PosStepSlider::mouseReleaseEvent(QMouseEvent *event)
{
    if (isSliderDown()) {
        // The last position is taken while the drag still runs, so the value is the one where the
        // finger was lifted even if no move event came for it.
        setValue(valueAt(int(event->position().x())));
        setSliderDown(false);
        update();
    }
    event->accept();
}

void PosStepSlider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double half = editorKitThumb / 2.0;
    const double cy = height() - half - 3;
    const double left = half + 1;
    const double right = width() - half - 1;
    // A range of a single value has nothing to divide by; the thumb then stands at the start of
    // the track.
    const double span = maximum() > minimum() ? double(value() - minimum()) / (maximum() - minimum()) : 0;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double x = rtl ? right - span * (right - left) : left + span * (right - left);
    const PosColorRole tint = isEnabled() ? PosColorRole::accent : PosColorRole::mutedText;
    const QColor accent = posRoleColor(tint);

    painter.setPen(Qt::NoPen);
    painter.setBrush(posRoleColor(tint, 0.2));
    painter.drawRoundedRect(QRectF(left, cy - 3, right - left, 6), PosRadius::track, PosRadius::track);
    painter.setBrush(accent);
    // The filled part runs from the start of the reading direction to the thumb, so from right to
    // left it covers x up to the right end.
    painter.drawRoundedRect(rtl ? QRectF(x, cy - 3, right - x, 6) : QRectF(left, cy - 3, x - left, 6), PosRadius::track,
                            PosRadius::track);
    painter.drawEllipse(QPointF(x, cy), half - 2, half - 2);
    if (hasFocus()) {
        painter.setBrush(posRoleColor(tint, 0.15));
        painter.drawEllipse(QPointF(x, cy), half + 1, half + 1);
    }
    if (isSliderDown()) {
        const QString text = QString::number(value());
        QFont font = this->font();
        font.setBold(true);
        painter.setFont(font);
        // At least as wide as it is high, and otherwise the number with 6 free on either side.
        const double w = std::max<double>(editorKitBubble, QFontMetricsF(font).horizontalAdvance(text) + 12);
        // Held inside the widget sideways, so near an end the bubble stops while the thumb moves
        // on. At the minimum height of 56 the thumb's centre is at 41 and the bubble spans 1 to
        // 27, just inside the top edge.
        const QRectF bubble(std::clamp(x - w / 2, 0.0, width() - w), cy - half - editorKitBubble - 2, w, editorKitBubble);
        painter.setBrush(accent);
        painter.drawRoundedRect(bubble, PosRadius::control, PosRadius::control);
        painter.setPen(posRoleColor(PosColorRole::onAccent));
        painter.drawText(bubble, Qt::AlignCenter, text);
    }
}

// ---- PosChoiceChip ----

PosChoiceChip::PosChoiceChip(const QString &label, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(PosPadding::none);
    m_button = new PosStyledButton(label, editorKitChipLook(false), this);
    setPosRole(m_button, PosRoles::filterChip);
    m_button->setMinimumHeight(PosTap::minimum);
    // In a dialog a QPushButton is an auto-default button and could be pressed by the Enter key;
    // the segments below turn this off too.
    m_button->setAutoDefault(false);
    row->addWidget(m_button);
    connect(m_button, &QPushButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap)
            onTap();
    });
}

void PosChoiceChip::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    m_button->setLook(editorKitChipLook(selected));
}

void PosChoiceChip::setLabel(const QString &label)
{
    m_button->setText(label);
}

// ---- PosSegmentChoice ----

PosSegmentChoice::PosSegmentChoice(const QList<std::pair<QString, QString>> &options,
                                   std::function<void(QString)> onChosen, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(PosPadding::none);
    row->setSpacing(PosSpace::snug);
    // The segments share one callback: it can be moved only once, so the connections hold it
    // together, and it lives until the last of them is gone.
    auto chosen = std::make_shared<std::function<void(QString)>>(std::move(onChosen));
    for (const auto &[value, label] : options) {
        auto *segment = new PosStyledButton(label, editorKitSegmentLook(false), this);
        setPosRole(segment, PosRoles::filterChip);
        segment->setMinimumHeight(PosTap::minimum);
        segment->setMinimumWidth(PosSize::segmentWidth);
        segment->setAutoDefault(false);
        // Equal shares while each caption fits in its share; else a long caption ("سەرەتای هێڵ")
        // takes what it needs from a short one's share.
        // (A stretch factor would share the row by it alone, whatever the captions need.)
        segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        row->addWidget(segment);
        m_segments.append({value, segment});
        // The value is copied into the lambda, which outlives both the loop and the caller's list
        // of options.
        connect(segment, &QPushButton::clicked, this, [chosen, picked = value] {
            if (*chosen)
                (*chosen)(picked);
        });
    }
}

void PosSegmentChoice::showValue(const QString &value)
{
    // A value that matches no option is kept as it is and leaves the segments all unselected.
    m_value = value;
    for (const auto &[v, segment] : std::as_const(m_segments))
        segment->setLook(editorKitSegmentLook(v == value));
}

PosStyledButton *PosSegmentChoice::segment(const QString &value) const
{
    for (const auto &[v, segment] : m_segments)
        if (v == value)
            return segment;
    // Null for a value that is not among the options, so the caller has to check.
    return nullptr;
}

// ---- PosFlagTile ----

namespace {
constexpr int flagTilePadding = 10;
constexpr int flagTileSwitchWidth = 44;
constexpr int flagTileSwitchHeight = 26;
} // namespace

PosFlagTile::PosFlagTile(const QString &label, std::function<void(bool)> onToggle, QWidget *parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    m_label = new PosElidedLabel(label, 2, this);
    setPosRole(m_label, PosRoles::optionTitle);
    // Taps on the caption fall through to the tile, which is the button.
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The tiles of a row take the row's height.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    connect(this, &QAbstractButton::clicked, this, [this, onToggle = std::move(onToggle)] {
        // Reports the state the tap asks for: a tile that is on passes false. m_on itself changes
        // only in showOn().
        if (onToggle)
            onToggle(!m_on);
    });
}

QString PosFlagTile::label() const
{
    return m_label->text();
}

void PosFlagTile::showOn(bool on)
{
    if (on == m_on)
        return;
    m_on = on;
    update();
}

int PosFlagTile::heightForWidth(int width) const
{
    // The caption wraps within the tile less its two paddings. A caption 20 high gives 10 + 20 + 8
    // + 26 + 10 = 74; one 16 high would give 70 and is raised to 72.
    const int labelHeight = m_label->heightForWidth(std::max(1, width - 2 * flagTilePadding));
    return std::max(72, flagTilePadding + labelHeight + 8 + flagTileSwitchHeight + flagTilePadding);
}

QSize PosFlagTile::sizeHint() const
{
    return QSize(PosSize::tileWidth, heightForWidth(PosSize::tileWidth));
}

QSize PosFlagTile::minimumSizeHint() const
{
    return QSize(PosSize::flagTileWidth, PosSize::flagTileHeight);
}

QRect PosFlagTile::switchRect() const
{
    // Placed as for left to right and then mirrored: in a tile 200 wide the switch starts at x =
    // 10, or at 146 from right to left.
    const QRect box(flagTilePadding, height() - flagTilePadding - flagTileSwitchHeight, flagTileSwitchWidth,
                    flagTileSwitchHeight);
    return QStyle::visualRect(layoutDirection(), rect(), box);
}

void PosFlagTile::resizeEvent(QResizeEvent *)
{
    // The tile has no layout, so the label gets its place here on each resize. The width is held
    // at 1 or more for a tile narrower than its paddings.
    const int w = std::max(1, width() - 2 * flagTilePadding);
    m_label->setGeometry(flagTilePadding, flagTilePadding, w, m_label->heightForWidth(w));
}

void PosFlagTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by 1, half of the wider border, so that the stroke of 2 is not cut at the edge when
    // the tile is on.
    const QRectF card = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(QPen(m_on ? posRoleColor(PosColorRole::accent) : posRoleColor(PosColorRole::line), m_on ? 2 : 1));
    painter.setBrush(m_on ? posRoleColor(PosColorRole::accent, 0.05) : posRoleColor(PosColorRole::surface));
    painter.drawRoundedRect(card, PosRadius::card, PosRadius::card);

    posPaintSwitch(painter, switchRect(), m_on, layoutDirection(), posRoleColor(PosColorRole::line));
    if (hasFocus()) {
        painter.setPen(QPen(posRoleColor(PosColorRole::accent, 0.4), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(card.adjusted(2, 2, -2, -2), PosRadius::tile, PosRadius::tile);
    }
}

void posPaintSwitch(QPainter &painter, const QRectF &track, bool on, Qt::LayoutDirection direction,
                    const QColor &offColor)
{
    // The caller's pen and brush are put back at the end, so a switch can be drawn in the middle
    // of other painting.
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(on ? posRoleColor(PosColorRole::accent) : offColor);
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const double knob = track.height() - 6;
    // The knob rests at the far end of the reading direction when on, so it is at the right for on
    // from left to right and for off from right to left. In a track 44 by 26 starting at x = 10
    // the knob is 20 across and stands at 31 on the right or 13 on the left.
    const bool knobAtRight = (direction == Qt::LeftToRight) == on;
    const double knobX = knobAtRight ? track.right() - 3 - knob : track.left() + 3;
    painter.setBrush(posRoleColor(PosColorRole::surface));
    painter.drawEllipse(QRectF(knobX, track.top() + 3, knob, knob));
    painter.restore();
}

// ---- PosRadioTile ----

PosRadioTile::PosRadioTile(const QString &label, std::function<void()> onTap, QWidget *parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(PosSize::radioTile);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    // The mark's room comes first in the row, so it follows the reading direction.
    row->setContentsMargins(PosPadding::chip);
    // No widget stands in this room: paintEvent() draws the mark at 14 to 36 from the leading
    // edge, so this spacing and that box have to be changed together.
    row->addSpacing(PosSpace::handleIndent);
    m_label = PosKit::label(label, PosRoles::optionTitle, this);
    m_label->setWordWrap(true);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_label, 1);
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap)
            onTap();
    });
}

void PosRadioTile::showChosen(bool chosen)
{
    if (chosen == m_chosen)
        return;
    m_chosen = chosen;
    update();
}

QSize PosRadioTile::sizeHint() const
{
    // The vertical policy is Fixed, so this height is the one a layout gives the tile; it grows
    // with the caption's row but not below the tile's minimum.
    return QSize(PosSize::tileWidth, std::max(PosSize::radioTile, layout()->sizeHint().height()));
}

void PosRadioTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(QPen(m_chosen ? posRoleColor(PosColorRole::accent) : posRoleColor(PosColorRole::line), m_chosen ? 2 : 1));
    painter.setBrush(m_chosen ? posRoleColor(PosColorRole::accent, 0.05) : posRoleColor(PosColorRole::surface));
    painter.drawRoundedRect(card, PosRadius::card, PosRadius::card);
    const QRect markBox = QStyle::visualRect(layoutDirection(), rect(), QRect(14, height() / 2 - 11, 22, 22));
    const QRectF mark = QRectF(markBox).adjusted(1, 1, -1, -1);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(m_chosen ? posRoleColor(PosColorRole::accent) : posRoleColor(PosColorRole::mutedText), 2));
    painter.drawEllipse(mark);
    if (m_chosen) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(posRoleColor(PosColorRole::accent));
        // The ring is 20 across after its inset, so 5 off each side leaves a dot of 10 in its
        // middle.
        painter.drawEllipse(mark.adjusted(5, 5, -5, -5));
    }
}

// ---- PosLabelledSlider ----

PosLabelledSlider::PosLabelledSlider(const QString &label, const QString &hint, int minimum, int maximum,
                                     const QString &unit, std::function<void(double)> onChanged, QWidget *parent)
    : QWidget(parent)
    , m_unit(unit)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(PosPadding::none);
    column->setSpacing(PosSpace::hairline);
    auto *head = new QHBoxLayout;
    head->setSpacing(PosSpace::small);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(PosSpace::none);
    QLabel *title = PosKit::label(label, PosRoles::optionTitle, this);
    title->setWordWrap(true);
    texts->addWidget(title);
    if (!hint.isEmpty()) {
        QLabel *hintLabel = PosKit::label(hint, PosRoles::optionSubtitle, this);
        hintLabel->setWordWrap(true);
        texts->addWidget(hintLabel);
    }
    head->addLayout(texts, 1);
    m_value = PosKit::label(QString(), PosRoles::filterValue, this);
    m_value->setObjectName(QStringLiteral("value"));
    head->addWidget(m_value, 0, Qt::AlignBottom);
    column->addLayout(head);
    // The callback goes straight to the slider, so a drag does not touch the number beside it; the
    // owner has to call showValue() from the callback to keep the two together.
    m_slider = new PosStepSlider(minimum, maximum, std::move(onChanged), this);
    column->addWidget(m_slider);
    // After setRange() a slider stands at 0 if the range holds it, as -5 to 5 does, so the start
    // value is set here along with its text. No callback is called for it.
    showValue(minimum);
}

PosLabelledSlider::PosLabelledSlider(Style style, const QString &label, int minimum, int maximum,
                                     std::function<void(double)> onChanged, QWidget *parent)
    : PosLabelledSlider(label, QString(), minimum, maximum, QString(), std::move(onChanged), parent)
{
    // The delegated constructor has already built the form with the value in the heading, and any
    // other style keeps it.
    if (style != Style::valueAfterSlider)
        return;
    // The value leaves the heading for a box 32 wide after the slider.
    auto *column = static_cast<QVBoxLayout *>(layout());
    // Taken out of the column but not deleted: the slider stays a child of this widget and goes
    // into the new row.
    column->removeWidget(m_slider);
    auto *row = new QHBoxLayout;
    row->setSpacing(PosSpace::small);
    row->addWidget(m_slider, 1);
    m_value->setParent(this);
    // A fixed width keeps the slider's length steady while the number gains or loses digits.
    m_value->setFixedWidth(PosSize::sliderValue);
    PosKit::setAlignment(m_value, Qt::AlignTrailing | Qt::AlignVCenter);
    row->addWidget(m_value);
    column->addLayout(row);
}

void PosLabelledSlider::showValue(double value)
{
    // Does not call the change callback, so this may be called from inside it.
    m_slider->showValue(value);
    m_value->setText(m_unit.isEmpty() ? posLayoutWhole(value) : posLayoutWhole(value) + QLatin1Char(' ') + m_unit);
}

// ---- PosPaperChips ----

PosPaperChips::PosPaperChips(std::function<void(int)> onPaper, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(PosPadding::none);
    row->setSpacing(PosSpace::small);
    auto tap = std::make_shared<std::function<void(int)>>(std::move(onPaper));
    // The paper widths on offer, in millimetres; showPaper() with another width leaves the chips
    // all unselected. They start without a caption, which is set later through chip() and
    // setLabel().
    for (int paper : {58, 80, 210}) {
        auto *chip = new PosChoiceChip(QString(), [tap, paper] {
            if (*tap)
                (*tap)(paper);
        }, this);
        chip->setObjectName(QStringLiteral("paper%1").arg(paper));
        row->addWidget(chip);
        m_chips.append({paper, chip});
    }
    // Takes up the spare width, so the chips keep together at the leading edge instead of being
    // stretched.
    row->addStretch(1);
}

void PosPaperChips::showPaper(int paperMm)
{
    for (const auto &[paper, chip] : std::as_const(m_chips))
        chip->setSelected(paper == paperMm);
}

PosChoiceChip *PosPaperChips::chip(int paperMm) const
{
    for (const auto &[paper, chip] : m_chips)
        if (paper == paperMm)
            return chip;
    // Null for a width that has no chip.
    return nullptr;
}

#include "moc_pos_layout_editor_kit.cpp"
