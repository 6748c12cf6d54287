/*
 * Lets the user pick a variant by colour and size and shows its price before it is added.
 * m_selection holds both choices and yields the matching variant; the swatches and chips draw
 * themselves and merely mirror it. A colour click updates the selection, rebuilds the size chips
 * and then calls refresh(), while a size click needs refresh() alone. The add button emits
 * chosen() with the variant and cancel emits cancelled(), so what happens next is up to the
 * connected receiver.
 */
#include "screens/table_order/menu/color_size_variant_picker.h"

#include "screens/table_order/table_order_dialog_looks.h"
#include "screens/table_order/menu/item_variant_picker_dialog.h"
#include "l10n/pos_bidi_isolate.h"
#include "l10n/pos_locale_controller.h"
#include "theme/pos_color_role.h"
#include "theme/pos_metrics.h"
#include "theme/pos_text_scaler.h"
#include "theme/pos_theme.h"
#include "theme/pos_typography.h"
#include "util/pos_menu_color.h"
#include "widgets/pos_decorated_box.h"
#include "widgets/pos_dialog_frame.h"
#include "widgets/pos_elided_label.h"
#include "widgets/pos_finger_scroll.h"
#include "widgets/pos_flow_layout.h"
#include "widgets/pos_icon_view.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_overlay.h"
#include "widgets/pos_styled_button.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

// m_color stays empty when the key cannot be read as a colour, and face() then chooses another way
// to show it.
ColorSwatch::ColorSwatch(const QString &colorKey, QWidget *parent)
    : QAbstractButton(parent)
    , m_key(colorKey)
    , m_color(menuColorFromString(colorKey))
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    // A filled swatch shows no text, so the key is also given as accessible name and tooltip.
    setAccessibleName(colorKey);
    setToolTip(colorKey);
    // Set on the widget and not just while painting, because sizeHint() measures the key with it.
    setFont(VariantPickerParts::font(this, PosTextSize::small, 800));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// A readable colour wins, then an empty key gives the icon and any other key its own text.
// sizeHint() and paintEvent() compare these names as literals, so a renamed face has to change
// there too.
QString ColorSwatch::face() const
{
    if (m_color)
        return QStringLiteral("fill");
    return m_key.isEmpty() ? QStringLiteral("texture") : QStringLiteral("text");
}

void ColorSwatch::setSelected(bool selected)
{
    // refresh() calls this for every swatch after each click; the early return limits repainting
    // to those whose state changed.
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

QSize ColorSwatch::sizeHint() const
{
    if (face() != QLatin1String("text"))
        return {PosTap::minimum, PosTap::minimum};
    // The 20 matches the 10 px that paintEvent() leaves free on each side, and 4 px are to spare,
    // so the key is not elided at this size. A key 50 px wide asks for 74 px, or for the tap
    // minimum if that is larger.
    return {std::max(PosTap::minimum, fontMetrics().horizontalAdvance(m_key) + 20 + 4), PosTap::minimum};
}

void ColorSwatch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double outline = m_selected ? 2.5 : 1.2;
    const QColor outlineColor = posRoleColor(m_selected ? PosColorRole::accent : PosColorRole::line);
    // A pen is centred on its path, so the box is pulled in by half the outline, 1.25 px when
    // selected. Otherwise the outer half would be cut off at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(outline / 2, outline / 2, -outline / 2, -outline / 2);
    QPainterPath shape;
    shape.addRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.fillPath(shape, posRoleColor(PosColorRole::surface));
    painter.setPen(QPen(outlineColor, outline));
    painter.drawPath(shape);
    const QString kind = face();
    if (kind == QLatin1String("fill")) {
        const QRectF dot(rect().center().x() - 13.5, rect().center().y() - 13.5, 28, 28);
        // A thin ring of black at about 10 % opacity gives an edge to a dot whose colour matches
        // the surface.
        painter.setPen(QPen(QColor(0, 0, 0, 26), 1));
        // Dereferencing is valid here because face() returns "fill" only when m_color has a value.
        painter.setBrush(*m_color);
        painter.drawEllipse(dot);
    } else if (kind == QLatin1String("texture")) {
        PosIcons::paint(painter, QRectF(rect()), QStringLiteral("texture"), posRoleColor(PosColorRole::mutedText), 22);
    } else {
        painter.setPen(posRoleColor(PosColorRole::text));
        painter.setFont(font());
        // The key is shortened to the width between the insets first and isolated afterwards, so
        // that eliding cannot cut off the closing direction mark.
        painter.drawText(rect().adjusted(10, 0, -10, 0), Qt::AlignCenter | Qt::TextSingleLine,
                         PosBidi::isolate(fontMetrics().elidedText(m_key, Qt::ElideRight, width() - 20)));
    }
}

// The key identifies the size to the selection, the text is what the user reads. They differ for
// an empty key, which is shown under a translated name.
SizeChip::SizeChip(const QString &sizeKey, const QString &text, QWidget *parent)
    : QAbstractButton(parent)
    , m_key(sizeKey)
{
    setText(text);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setFont(VariantPickerParts::font(this, PosTextSize::body, 800));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SizeChip::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

QSize SizeChip::sizeHint() const
{
    // The 32 covers the two 12 px insets of paintEvent() and 8 px to spare: a text 40 px wide
    // gives 72, one of 20 px gives 52 and is raised to 56.
    return {std::max(56, fontMetrics().horizontalAdvance(text()) + 32), PosTap::minimum};
}

void SizeChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double border = m_selected ? 2 : 1;
    // Pulled in by half the border, as in the swatch, so that the thicker selected border is not
    // clipped.
    const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    QPainterPath pill;
    pill.addRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.fillPath(pill, m_selected ? posRoleColor(PosColorRole::accent, 0.12) : posRoleColor(PosColorRole::surface));
    painter.setPen(QPen(posRoleColor(m_selected ? PosColorRole::accent : PosColorRole::line), border));
    painter.drawPath(pill);
    painter.setPen(posRoleColor(m_selected ? PosColorRole::accent : PosColorRole::text));
    painter.setFont(font());
    painter.drawText(rect().adjusted(12, 0, -12, 0), Qt::AlignCenter | Qt::TextSingleLine,
                     PosBidi::isolate(fontMetrics().elidedText(text(), Qt::ElideRight, width() - 24)));
}

ColorSizeVariantPicker::ColorSizeVariantPicker(const QList<PosMenuItemVariantView> &variants, const QString &priceUnit,
                                               const ItemVariantPickerDialog::MoneyFormatter &formatMoney,
                                               QWidget *parent)
    : VariantPickerFrame(parent)
    , m_selection(variants)
    , m_priceUnit(priceUnit)
    , m_format(formatMoney)
{
    setObjectName(QStringLiteral("variantPickerColorSize"));
    const PosL10n &l10n = posL10n();

    QLabel *hint =
        VariantPickerParts::label(l10n.t(QStringLiteral("order.pickColorSizeHint")), PosTextSize::body, 600, PosColorRole::mutedText, this);
    hint->setObjectName(QStringLiteral("variantPickerHint"));
    bodyBox()->addWidget(hint);
    bodyBox()->addWidget(VariantPickerParts::label(l10n.t(QStringLiteral("order.pickColorLabel")), PosTextSize::body, 800,
                                            PosColorRole::text, this));

    // One line of swatches that scrolls sideways.
    auto *swatchScroll = new QScrollArea(this);
    swatchScroll->setObjectName(QStringLiteral("variantSwatchRow"));
    swatchScroll->setFrameShape(QFrame::NoFrame);
    // A swatch's height and the line's margins above and below it.
    swatchScroll->setFixedHeight(PosTap::minimum + 2 * PosSpace::tight);
    swatchScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    swatchScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The inner line fills the viewport when there are few swatches, but is not squeezed below its
    // minimum width when there are many; then the row scrolls.
    swatchScroll->setWidgetResizable(true);
    swatchScroll->setFocusPolicy(Qt::NoFocus);
    posEnableFingerScroll(swatchScroll);
    auto *swatchLine = new QWidget;
    auto *swatchBox = new QHBoxLayout(swatchLine);
    swatchBox->setContentsMargins(0, PosSpace::tight, 0, PosSpace::tight);
    swatchBox->setSpacing(PosSpace::regular);
    for (const QString &key : m_selection.colorKeys()) {
        auto *swatch = new ColorSwatch(key, swatchLine);
        swatch->setObjectName(QStringLiteral("variantColorSwatch"));
        // The order matters: the chips are rebuilt for the newly selected colour, and refresh()
        // comes last because the new chips have not been told yet which of them is selected.
        connect(swatch, &QAbstractButton::clicked, this, [this, key] {
            m_selection.selectColor(key);
            rebuildChips();
            refresh();
        });
        swatchBox->addWidget(swatch);
        m_swatches << swatch;
    }
    // Keeps a short row of swatches together at the leading edge instead of spreading it out.
    swatchBox->addStretch(1);
    swatchScroll->setWidget(swatchLine);
    // QScrollArea::setWidget() turns automatic background filling on for the inner widget, so it
    // is switched off after that call to let the dialog's ground show through.
    swatchScroll->viewport()->setAutoFillBackground(false);
    swatchLine->setAutoFillBackground(false);
    bodyBox()->addWidget(swatchScroll);

    bodyBox()->addWidget(VariantPickerParts::label(l10n.t(QStringLiteral("order.pickSizeLabel")), PosTextSize::body, 800,
                                            PosColorRole::text, this));
    // The chips live in a box of their own, so rebuildChips() can replace them without touching
    // the rest of the body.
    m_chipBox = new QWidget(this);
    m_chipBox->setObjectName(QStringLiteral("variantSizeChips"));
    m_chipFlow = new PosFlowLayout(m_chipBox, PosSpace::small, PosSpace::small);
    m_chipFlow->setContentsMargins(PosPadding::none);
    bodyBox()->addWidget(m_chipBox);

    auto *totalBox = new PosDecoratedBox(
        PosBoxLook{.fill = posRoleColor(PosColorRole::surface), .radius = PosRadius::card, .borderWidth = 1,
                   .borderColor = posRoleColor(PosColorRole::line)},
        this);
    totalBox->setObjectName(QStringLiteral("variantTotalBox"));
    auto *totalRow = new QHBoxLayout(totalBox);
    totalRow->setContentsMargins(PosPadding::boxWide);
    totalRow->addWidget(VariantPickerParts::label(l10n.t(QStringLiteral("order.total")), PosTextSize::regular, 700, PosColorRole::text,
                                           totalBox),
                        1);
    m_total = VariantPickerParts::label(QString(), PosTextSize::large, 900, PosColorRole::accent, totalBox);
    m_total->setObjectName(QStringLiteral("variantTotal"));
    m_total->setWordWrap(false);
    m_total->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    totalRow->addWidget(m_total);
    bodyBox()->addSpacing(PosSpace::tight);
    bodyBox()->addWidget(totalBox);
    bodyBox()->addStretch(1);

    m_cancel = addAction(l10n.t(QStringLiteral("common.cancel")),
                         TableOrderDialogLooks::quietAction(), QStringLiteral("variantPickerCancel"), 1);
    connect(m_cancel, &QPushButton::clicked, this, &VariantPickerFrame::cancelled);
    m_add = addAction(l10n.t(QStringLiteral("order.addToOrder")), TableOrderDialogLooks::primaryAction(),
                      QStringLiteral("variantPickerAdd"), 2);
    for (PosStyledButton *button : {m_cancel, m_add})
        button->setFocusPolicy(Qt::NoFocus);
    connect(m_add, &QPushButton::clicked, this, [this] {
        // The variant is looked up at the click and emitted only if there is one, so chosen() does
        // not rely on the button's enabled state.
        if (const std::optional<PosMenuItemVariantView> variant = m_selection.selected())
            emit chosen(*variant);
    });

    // Both run after everything else is built, since refresh() writes to m_total and m_add. The
    // chips come first so that it can mark the selected one.
    rebuildChips();
    refresh();
}

void ColorSizeVariantPicker::rebuildChips()
{
    for (SizeChip *chip : std::as_const(m_chips)) {
        // deleteLater() waits for the event loop, so the chip is taken out of the flow first;
        // otherwise old and new chips would be laid out together until then.
        m_chipFlow->removeWidget(chip);
        chip->deleteLater();
    }
    // Emptied so that refresh() does not reach chips that are waiting to be deleted.
    m_chips.clear();
    const QString oneSize = posL10n().t(QStringLiteral("order.oneSize"));
    for (const QString &key : m_selection.sizeKeys()) {
        // An empty size key gets a readable name, but the chip and the click handler keep the
        // empty key, which is what the selection knows.
        auto *chip = new SizeChip(key, key.isEmpty() ? oneSize : key, m_chipBox);
        chip->setObjectName(QStringLiteral("variantSizeChip"));
        connect(chip, &QAbstractButton::clicked, this, [this, key] {
            m_selection.selectSize(key);
            refresh();
        });
        m_chipFlow->addWidget(chip);
        m_chips << chip;
    }
    // The new chips may wrap into a different number of lines, so the parent layout is told to ask
    // for the size again.
    updateGeometry();
}

// Brings everything visible in line with m_selection, and so has to follow each change to it. It
// compares keys, so it needs no record of which swatch or chip was selected before.
void ColorSizeVariantPicker::refresh()
{
    for (ColorSwatch *swatch : std::as_const(m_swatches))
        swatch->setSelected(swatch->colorKey() == m_selection.colorKey());
    for (SizeChip *chip : std::as_const(m_chips))
        chip->setSelected(chip->sizeKey() == m_selection.sizeKey());
    // Empty when the current choice yields no variant. The total then shows a dash and the add
    // button is off, both decided from this one lookup so that they cannot disagree.
    const std::optional<PosMenuItemVariantView> variant = m_selection.selected();
    m_total->setText(variant ? ItemVariantPickerDialog::priceText(m_format, variant->finalPrice(), m_priceUnit,
                                                                 layoutDirection())
                             : QStringLiteral("—"));
    m_add->setEnabled(variant.has_value());
}

#include "moc_color_size_variant_picker.cpp"
