#include "widgets/pos_layout_editor_kit.h"

#include "theme/pos_colors.h"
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

constexpr int editorKitThumb = 24;
constexpr int editorKitBubble = 26;

PosButtonLook editorKitChipLook(bool selected)
{
    PosButtonLook look;
    look.background = selected ? PosColors::brandRed : PosColors::chipGrey;
    look.foreground = selected ? PosColors::white : PosColors::darkText;
    look.radius = 10;
    look.verticalPadding = 10;
    look.horizontalPadding = 16;
    return look;
}

PosButtonLook editorKitSegmentLook(bool selected)
{
    PosButtonLook look;
    look.background = selected ? PosColors::withAlpha(PosColors::brandRed, 0.12) : PosColors::white;
    look.foreground = selected ? PosColors::brandRed : PosColors::darkText;
    look.border = selected ? PosColors::brandRed : PosColors::cardBorder;
    look.radius = 10;
    look.verticalPadding = 10;
    look.horizontalPadding = 6;
    return look;
}

} // namespace

int PosLayoutColumns::count(double width, int maxColumns, double minTile)
{
    int columns = std::max(1, maxColumns);
    while (columns > 1 && width / columns < minTile)
        --columns;
    return columns;
}

double PosLayoutColumns::tileWidth(double width, int columns, double gap)
{
    return (width - (columns - 1) * gap) / columns;
}

QString posLayoutWhole(double value)
{
    return QString::number(qint64(std::llround(value)));
}

// ---- PosItemListLayout ----

PosItemListLayout::PosItemListLayout(QWidget *parent)
    : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
}

PosItemListLayout::~PosItemListLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void PosItemListLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

QLayoutItem *PosItemListLayout::itemAt(int index) const
{
    return m_items.value(index);
}

QLayoutItem *PosItemListLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

const QList<std::pair<QString, QString>> &posLayoutMarginSides()
{
    static const QList<std::pair<QString, QString>> sides{
        {QStringLiteral("marginTop"), QStringLiteral("receiptLayout.marginTop")},
        {QStringLiteral("marginBottom"), QStringLiteral("receiptLayout.marginBottom")},
        {QStringLiteral("marginLeft"), QStringLiteral("receiptLayout.marginLeft")},
        {QStringLiteral("marginRight"), QStringLiteral("receiptLayout.marginRight")}};
    return sides;
}

// ---- PosColumnRuleLayout ----

PosColumnRuleLayout::PosColumnRuleLayout(int maxColumns, double minTile, int gap, QWidget *parent)
    : PosItemListLayout(parent)
    , m_maxColumns(maxColumns)
    , m_minTile(minTile)
    , m_gap(gap)
{
}

int PosColumnRuleLayout::heightForWidth(int width) const
{
    return const_cast<PosColumnRuleLayout *>(this)->arrange(QRect(0, 0, width, 0), false);
}

QSize PosColumnRuleLayout::minimumSize() const
{
    return QSize(0, heightForWidth(int(m_minTile)));
}

QSize PosColumnRuleLayout::sizeHint() const
{
    const int width = int(m_minTile * m_maxColumns + (m_maxColumns - 1) * m_gap);
    return QSize(width, heightForWidth(width));
}

void PosColumnRuleLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int PosColumnRuleLayout::arrange(const QRect &rect, bool apply)
{
    const double width = rect.width();
    const int columns = PosLayoutColumns::count(width, m_maxColumns, m_minTile);
    const double tile = std::max(0.0, PosLayoutColumns::tileWidth(width, columns, m_gap));
    if (apply) {
        m_columns = columns;
        m_tileWidth = tile;
    }
    QList<QLayoutItem *> shown;
    for (QLayoutItem *item : std::as_const(m_items))
        if (!item->isEmpty())
            shown.append(item);
    int y = rect.y();
    for (qsizetype start = 0; start < shown.size(); start += columns) {
        int rowHeight = 0;
        const qsizetype end = std::min(shown.size(), start + columns);
        for (qsizetype i = start; i < end; ++i) {
            QLayoutItem *item = shown[i];
            const int h = item->hasHeightForWidth() ? item->heightForWidth(int(tile)) : item->sizeHint().height();
            rowHeight = std::max(rowHeight, h);
        }
        if (apply) {
            for (qsizetype i = start; i < end; ++i) {
                const int column = int(i - start);
                const int left = rect.x() + int(std::lround(column * (tile + m_gap)));
                const int right = rect.x() + int(std::lround(column * (tile + m_gap) + tile));
                const QRect box(left, y, right - left, rowHeight);
                shown[i]->setGeometry(QStyle::visualRect(parentWidget() ? parentWidget()->layoutDirection()
                                                                        : Qt::LeftToRight,
                                                         rect, box));
            }
        }
        y += rowHeight + (end < shown.size() ? m_gap : 0);
    }
    return y - rect.y();
}

// ---- PosTwoPaneLayout ----

PosTwoPaneLayout::PosTwoPaneLayout(int threshold, int leadingParts, int totalParts, int gap, bool leftToRight,
                                   QWidget *parent)
    : PosItemListLayout(parent)
    , m_threshold(threshold)
    , m_leadingParts(leadingParts)
    , m_totalParts(totalParts)
    , m_gap(gap)
    , m_leftToRight(leftToRight)
{
}

int PosTwoPaneLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize PosTwoPaneLayout::minimumSize() const
{
    return QSize(0, 0);
}

QSize PosTwoPaneLayout::sizeHint() const
{
    return QSize(m_threshold, heightForWidth(m_threshold));
}

void PosTwoPaneLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
    const bool side = sideBySideAt(rect.width());
    if (side != m_sideBySide) {
        m_sideBySide = side;
        if (m_onArrangement)
            m_onArrangement(side);
    }
}

int PosTwoPaneLayout::arrange(const QRect &rect, bool apply) const
{
    auto heightOf = [](QLayoutItem *item, int width) {
        if (!item || item->isEmpty())
            return 0;
        return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
    };
    QLayoutItem *first = m_items.value(0);
    QLayoutItem *second = m_items.value(1);
    const int width = rect.width();
    if (sideBySideAt(width)) {
        const int leading = int(std::floor(double(m_leadingParts) * (width - m_gap) / m_totalParts));
        const int trailing = width - m_gap - leading;
        const int height = std::max(heightOf(first, leading), heightOf(second, trailing));
        if (apply) {
            QRect a(rect.x(), rect.y(), leading, height);
            QRect b(rect.x() + leading + m_gap, rect.y(), trailing, height);
            if (!m_leftToRight && parentWidget() && parentWidget()->layoutDirection() == Qt::RightToLeft) {
                a = QStyle::visualRect(Qt::RightToLeft, rect, a);
                b = QStyle::visualRect(Qt::RightToLeft, rect, b);
            }
            if (first)
                first->setGeometry(QRect(a.topLeft(), QSize(a.width(), heightOf(first, leading))));
            if (second)
                second->setGeometry(QRect(b.topLeft(), QSize(b.width(), heightOf(second, trailing))));
        }
        return height;
    }
    const int h1 = heightOf(first, width);
    const int h2 = heightOf(second, width);
    const int gap = h1 > 0 && h2 > 0 ? m_gap : 0;
    if (apply) {
        if (first)
            first->setGeometry(QRect(rect.x(), rect.y(), width, h1));
        if (second)
            second->setGeometry(QRect(rect.x(), rect.y() + h1 + gap, width, h2));
    }
    return h1 + gap + h2;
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
    setMinimumWidth(80);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QSlider::valueChanged, this, [this](int value) {
        if (m_onChanged)
            m_onChanged(double(value));
    });
}

void PosStepSlider::showValue(double value)
{
    const int whole = int(std::clamp<qint64>(std::llround(value), minimum(), maximum()));
    if (whole == this->value())
        return;
    const QSignalBlocker blocker(this);
    setValue(whole);
    update();
}

int PosStepSlider::valueAt(int x) const
{
    const double half = editorKitThumb / 2.0;
    const double left = half + 1;
    const double right = width() - half - 1;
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
    setSliderDown(true);
    setValue(valueAt(int(event->position().x())));
    update();
    event->accept();
}

void PosStepSlider::mouseMoveEvent(QMouseEvent *event)
{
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
    const double span = maximum() > minimum() ? double(value() - minimum()) / (maximum() - minimum()) : 0;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double x = rtl ? right - span * (right - left) : left + span * (right - left);
    const QColor accent = isEnabled() ? PosColors::brandRed : PosColors::greyText;

    painter.setPen(Qt::NoPen);
    painter.setBrush(PosColors::withAlpha(accent, 0.2));
    painter.drawRoundedRect(QRectF(left, cy - 3, right - left, 6), 3, 3);
    painter.setBrush(accent);
    painter.drawRoundedRect(rtl ? QRectF(x, cy - 3, right - x, 6) : QRectF(left, cy - 3, x - left, 6), 3, 3);
    painter.drawEllipse(QPointF(x, cy), half - 2, half - 2);
    if (hasFocus()) {
        painter.setBrush(PosColors::withAlpha(accent, 0.15));
        painter.drawEllipse(QPointF(x, cy), half + 1, half + 1);
    }
    if (isSliderDown()) {
        const QString text = QString::number(value());
        QFont font = this->font();
        font.setBold(true);
        painter.setFont(font);
        const double w = std::max<double>(editorKitBubble, QFontMetricsF(font).horizontalAdvance(text) + 12);
        const QRectF bubble(std::clamp(x - w / 2, 0.0, width() - w), cy - half - editorKitBubble - 2, w, editorKitBubble);
        painter.setBrush(accent);
        painter.drawRoundedRect(bubble, 8, 8);
        painter.setPen(PosColors::white);
        painter.drawText(bubble, Qt::AlignCenter, text);
    }
}

// ---- PosChoiceChip ----

PosChoiceChip::PosChoiceChip(const QString &label, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_button = new PosStyledButton(label, editorKitChipLook(false), this);
    setPosRole(m_button, PosRoles::filterChip);
    m_button->setMinimumHeight(44);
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
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto chosen = std::make_shared<std::function<void(QString)>>(std::move(onChosen));
    for (const auto &[value, label] : options) {
        auto *segment = new PosStyledButton(label, editorKitSegmentLook(false), this);
        setPosRole(segment, PosRoles::filterChip);
        segment->setMinimumHeight(44);
        segment->setMinimumWidth(40);
        segment->setAutoDefault(false);
        segment->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        row->addWidget(segment, 1);
        m_segments.append({value, segment});
        connect(segment, &QPushButton::clicked, this, [chosen, value] {
            if (*chosen)
                (*chosen)(value);
        });
    }
}

void PosSegmentChoice::showValue(const QString &value)
{
    m_value = value;
    for (const auto &[v, segment] : std::as_const(m_segments))
        segment->setLook(editorKitSegmentLook(v == value));
}

PosStyledButton *PosSegmentChoice::segment(const QString &value) const
{
    for (const auto &[v, segment] : m_segments)
        if (v == value)
            return segment;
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
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The tiles of a row take the row's height.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    connect(this, &QAbstractButton::clicked, this, [this, onToggle = std::move(onToggle)] {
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
    const int labelHeight = m_label->heightForWidth(std::max(1, width - 2 * flagTilePadding));
    return std::max(72, flagTilePadding + labelHeight + 8 + flagTileSwitchHeight + flagTilePadding);
}

QSize PosFlagTile::sizeHint() const
{
    return QSize(200, heightForWidth(200));
}

QSize PosFlagTile::minimumSizeHint() const
{
    return QSize(100, 72);
}

QRect PosFlagTile::switchRect() const
{
    const QRect box(flagTilePadding, height() - flagTilePadding - flagTileSwitchHeight, flagTileSwitchWidth,
                    flagTileSwitchHeight);
    return QStyle::visualRect(layoutDirection(), rect(), box);
}

void PosFlagTile::resizeEvent(QResizeEvent *)
{
    const int w = std::max(1, width() - 2 * flagTilePadding);
    m_label->setGeometry(flagTilePadding, flagTilePadding, w, m_label->heightForWidth(w));
}

void PosFlagTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(QPen(m_on ? PosColors::brandRed : PosColors::cardBorder, m_on ? 2 : 1));
    painter.setBrush(m_on ? PosColors::withAlpha(PosColors::brandRed, 0.05) : PosColors::white);
    painter.drawRoundedRect(card, 12, 12);

    posPaintSwitch(painter, switchRect(), m_on, layoutDirection(), PosColors::cardBorder);
    if (hasFocus()) {
        painter.setPen(QPen(PosColors::withAlpha(PosColors::brandRed, 0.4), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(card.adjusted(2, 2, -2, -2), 10, 10);
    }
}

void posPaintSwitch(QPainter &painter, const QRectF &track, bool on, Qt::LayoutDirection direction,
                    const QColor &offColor)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(on ? PosColors::brandRed : offColor);
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const double knob = track.height() - 6;
    const bool knobAtRight = (direction == Qt::LeftToRight) == on;
    const double knobX = knobAtRight ? track.right() - 3 - knob : track.left() + 3;
    painter.setBrush(PosColors::white);
    painter.drawEllipse(QRectF(knobX, track.top() + 3, knob, knob));
    painter.restore();
}

// ---- PosRadioTile ----

PosRadioTile::PosRadioTile(const QString &label, std::function<void()> onTap, QWidget *parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(52);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    // The mark's room comes first in the row, so it follows the reading direction.
    row->setContentsMargins(12, 8, 12, 8);
    row->addSpacing(36);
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
    return QSize(200, std::max(52, layout()->sizeHint().height()));
}

void PosRadioTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(QPen(m_chosen ? PosColors::brandRed : PosColors::cardBorder, m_chosen ? 2 : 1));
    painter.setBrush(m_chosen ? PosColors::withAlpha(PosColors::brandRed, 0.05) : PosColors::white);
    painter.drawRoundedRect(card, 12, 12);
    const QRect markBox = QStyle::visualRect(layoutDirection(), rect(), QRect(14, height() / 2 - 11, 22, 22));
    const QRectF mark = QRectF(markBox).adjusted(1, 1, -1, -1);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(m_chosen ? PosColors::brandRed : PosColors::greyText, 2));
    painter.drawEllipse(mark);
    if (m_chosen) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(PosColors::brandRed);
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
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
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
    m_slider = new PosStepSlider(minimum, maximum, std::move(onChanged), this);
    column->addWidget(m_slider);
    showValue(minimum);
}

PosLabelledSlider::PosLabelledSlider(Style style, const QString &label, int minimum, int maximum,
                                     std::function<void(double)> onChanged, QWidget *parent)
    : PosLabelledSlider(label, QString(), minimum, maximum, QString(), std::move(onChanged), parent)
{
    if (style != Style::valueAfterSlider)
        return;
    // The value leaves the heading for a box 32 wide after the slider.
    auto *column = static_cast<QVBoxLayout *>(layout());
    column->removeWidget(m_slider);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(m_slider, 1);
    m_value->setParent(this);
    m_value->setFixedWidth(32);
    PosKit::setAlignment(m_value, Qt::AlignTrailing | Qt::AlignVCenter);
    row->addWidget(m_value);
    column->addLayout(row);
}

void PosLabelledSlider::showValue(double value)
{
    m_slider->showValue(value);
    m_value->setText(m_unit.isEmpty() ? posLayoutWhole(value) : posLayoutWhole(value) + QLatin1Char(' ') + m_unit);
}

// ---- PosPaperChips ----

PosPaperChips::PosPaperChips(std::function<void(int)> onPaper, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto tap = std::make_shared<std::function<void(int)>>(std::move(onPaper));
    for (int paper : {58, 80, 210}) {
        auto *chip = new PosChoiceChip(QString(), [tap, paper] {
            if (*tap)
                (*tap)(paper);
        }, this);
        chip->setObjectName(QStringLiteral("paper%1").arg(paper));
        row->addWidget(chip);
        m_chips.append({paper, chip});
    }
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
    return nullptr;
}
