#include "screens/table_order/menu/item_variant_picker_dialog.h"

#include "l10n/pos_bidi_isolate.h"
#include "l10n/pos_locale_controller.h"
#include "theme/pos_colors.h"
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
#include "widgets/table_order_ui.h"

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

namespace {

const QColor kVariantPickerShadeStart{0xC4, 0x1E, 0x26};
const QColor kVariantPickerFrameTint{0xF8, 0xFA, 0xFC};
const QColor kVariantPickerIconTile{0xF3, 0xF4, 0xF6};

QFont variantPickerFont(const QWidget *widget, double size, int weight)
{
    return PosTypography::arabic({.fontSize = size, .fontWeight = weight}).toFont(widget->font(), PosTextScaler::current());
}

void variantPickerTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    widget->setPalette(palette);
}

QLabel *variantPickerLabel(const QString &text, double size, int weight, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(variantPickerFont(label, size, weight));
    variantPickerTextColor(label, color);
    return label;
}

// The weight form's header band, shaded along the reading direction.
class VariantPickerBand : public QWidget
{
public:
    VariantPickerBand(bool shaded, double radius, QWidget *parent)
        : QWidget(parent)
        , m_shaded(shaded)
        , m_radius(radius)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The frame's rounded top corners stay round under the band.
        QPainterPath band;
        band.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, m_radius), m_radius, m_radius);
        painter.setClipPath(band);
        if (m_shaded) {
            const bool rtl = layoutDirection() == Qt::RightToLeft;
            QLinearGradient shade(rtl ? QPointF(width(), 0) : QPointF(0, 0), rtl ? QPointF(0, 0) : QPointF(width(), 0));
            shade.setColorAt(0, kVariantPickerShadeStart);
            shade.setColorAt(1, PosColors::brandRed);
            painter.fillRect(rect(), shade);
            return;
        }
        painter.fillRect(rect(), PosColors::white);
        painter.fillRect(QRect(0, height() - 1, width(), 1), PosColors::cardBorder);
    }

private:
    bool m_shaded;
    double m_radius;
};

// The header's content: an icon on a tile, the title above the item's name, the close button.
QToolButton *variantPickerHeader(QVBoxLayout *box, bool shaded, const QString &glyph, const QString &title,
                                 const QString &itemName)
{
    QWidget *host = box->parentWidget();
    auto *row = new QHBoxLayout;
    row->setContentsMargins(16, 14, 10, 14);
    row->setSpacing(12);
    auto *tile = new PosDecoratedBox(
        PosBoxLook{.fill = shaded ? PosColors::withAlpha(PosColors::white, 0.18) : kVariantPickerIconTile,
                   .radius = 12, .borderWidth = 0, .borderColor = Qt::transparent},
        host);
    tile->setFixedSize(42, 42);
    auto *tileBox = new QVBoxLayout(tile);
    tileBox->setContentsMargins(0, 0, 0, 0);
    tileBox->addWidget(new PosIconView(glyph, 22, shaded ? PosColors::white : PosColors::darkText, tile), 0,
                       Qt::AlignCenter);
    row->addWidget(tile, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *titleLabel = variantPickerLabel(title, 12, 700,
                                            shaded ? PosColors::withAlpha(PosColors::white, 0.9) : PosColors::greyText,
                                            host);
    titleLabel->setObjectName(QStringLiteral("variantPickerTitle"));
    texts->addWidget(titleLabel);
    auto *name = new PosElidedLabel(itemName, 2, host);
    name->setObjectName(QStringLiteral("variantPickerItemName"));
    name->setFont(variantPickerFont(name, shaded ? 17 : 16, 900));
    variantPickerTextColor(name, shaded ? PosColors::white : PosColors::darkText);
    texts->addWidget(name);
    row->addLayout(texts, 1);
    QToolButton *close = PosKit::iconButton(PosIcons::close, shaded ? PosColors::white : PosColors::greyText, 22,
                                            posL10n().t(QStringLiteral("common.close")), host);
    close->setObjectName(QStringLiteral("variantPickerClose"));
    close->setFocusPolicy(Qt::NoFocus);
    close->setMinimumSize(44, 44);
    row->addWidget(close, 0, Qt::AlignTop);
    box->addLayout(row);
    return close;
}

PosStyledButton *variantPickerButton(const QString &text, const PosButtonLook &look, int height, QWidget *parent)
{
    auto *button = new PosStyledButton(text, look, parent);
    button->setFixedHeight(height);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QCoro::Task<std::optional<PosMenuItemVariantView>> variantPickerNothing()
{
    co_return std::nullopt;
}

} // namespace

QString ItemVariantPickerDialog::priceText(const MoneyFormatter &formatMoney, double price, const QString &currencyUnit,
                                           Qt::LayoutDirection direction)
{
    const QString figure = formatMoney ? formatMoney(price) : QString::number(price, 'f', 0);
    return PosBidi::isolateAmount(figure, currencyUnit, direction);
}

QCoro::Task<std::optional<PosMenuItemVariantView>> ItemVariantPickerDialog::show(QWidget *context, QString currencyUnit,
                                                                                MoneyFormatter formatMoney,
                                                                                QString itemName,
                                                                                QList<PosMenuItemVariantView> variants)
{
    // Not a coroutine itself: the overlay's awaited result is the task, so nothing of this frame
    // has to live across a suspension.
    if (!context || variants.isEmpty())
        return variantPickerNothing();
    const bool weightOnly = PosMenuItemVariantListX::isWeightOnlyMode(variants);
    VariantPickerFrame *frame = nullptr;
    if (weightOnly)
        frame = new WeightVariantPicker(itemName, variants, currencyUnit, formatMoney);
    else
        frame = new ColorSizeVariantPicker(itemName, variants, currencyUnit, formatMoney);
    PosOverlayOptions options;
    options.barrier = PosDialogFrame::barrierColor();
    options.insets = [weightOnly](const PosLayout &) {
        return weightOnly ? QMargins(28, 40, 28, 40) : QMargins(24, 36, 24, 36);
    };
    options.maxSize = [weightOnly](const PosLayout &) { return weightOnly ? QSize(440, 520) : QSize(460, 560); };
    PosOverlay *overlay = PosOverlay::open(context, frame, options);
    if (!overlay) {
        delete frame;
        return variantPickerNothing();
    }
    auto picked = std::make_shared<std::optional<PosMenuItemVariantView>>();
    QObject::connect(frame, &VariantPickerFrame::chosen, overlay, [overlay, picked](const PosMenuItemVariantView &v) {
        *picked = v;
        overlay->accept();
    });
    QObject::connect(frame, &VariantPickerFrame::cancelled, overlay, [overlay] { overlay->cancel(); });
    std::function<std::optional<PosMenuItemVariantView>()> read = [picked] { return *picked; };
    return PosOverlay::result<PosMenuItemVariantView>(overlay, std::move(read));
}

// The frame.

VariantPickerFrame::VariantPickerFrame(Look look, QWidget *parent)
    : QFrame(parent)
    , m_look(look)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new QWidget(this);
    m_headerBox = new QVBoxLayout(header);
    m_headerBox->setContentsMargins(0, 0, 0, 0);
    column->addWidget(header);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("variantPickerScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    posEnableFingerScroll(m_scroll);
    m_body = new QWidget;
    m_bodyBox = new QVBoxLayout(m_body);
    m_bodyBox->setContentsMargins(16, 14, 16, 14);
    m_bodyBox->setSpacing(10);
    m_scroll->setWidget(m_body);
    // The frame's own colour shows through (the scroll area fills its widget otherwise).
    m_body->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);

    m_buttons = new QWidget(this);
    m_buttonRow = new QHBoxLayout(m_buttons);
    m_buttonRow->setContentsMargins(16, 8, 16, 14);
    m_buttonRow->setSpacing(10);
    column->addWidget(m_buttons);
}

int VariantPickerFrame::heightForWidth(int width) const
{
    const QWidget *header = m_headerBox->parentWidget();
    const int headerHeight = header->hasHeightForWidth() ? header->heightForWidth(width) : header->sizeHint().height();
    const int bodyHeight = m_body->hasHeightForWidth() ? m_body->heightForWidth(width) : m_body->sizeHint().height();
    return headerHeight + bodyHeight + m_buttons->sizeHint().height() + 2;
}

QSize VariantPickerFrame::sizeHint() const
{
    return {m_look.maxWidth, heightForWidth(m_look.maxWidth)};
}

void VariantPickerFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_look.radius, m_look.radius);
    painter.fillPath(frame, m_look.background);
    painter.setClipPath(frame);
    painter.setPen(QPen(PosColors::cardBorder, 1));
    painter.drawPath(frame);
}

// Weight options.

WeightVariantCard::WeightVariantCard(const QString &name, const QString &price, double aspectRatio, QWidget *parent)
    : QAbstractButton(parent)
    , m_price(price)
    , m_ratio(aspectRatio)
{
    setText(name);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(name);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int WeightVariantCard::heightForWidth(int width) const
{
    return std::max(56, int(std::round(width / m_ratio)));
}

QSize WeightVariantCard::sizeHint() const
{
    return {180, heightForWidth(180)};
}

void WeightVariantCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, 14, 14);
    painter.fillPath(path, isDown() ? PosColors::withAlpha(PosColors::brandRed, 0.08) : PosColors::white);
    painter.setPen(QPen(isDown() ? PosColors::brandRed : PosColors::cardBorder, 1.2));
    painter.drawPath(path);

    const QFont nameFont = variantPickerFont(this, 15, 800);
    const QFont priceFont = variantPickerFont(this, 13, 800);
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics priceMetrics(priceFont);
    const QRect inner = rect().adjusted(10, 6, -10, -6);
    // The name on at most two lines, cut with an ellipsis, then the price.
    QStringList lines;
    QString rest = text().simplified();
    for (int line = 0; line < 2 && !rest.isEmpty(); ++line) {
        if (line == 1 || nameMetrics.horizontalAdvance(rest) <= inner.width()) {
            lines << nameMetrics.elidedText(rest, Qt::ElideRight, inner.width());
            break;
        }
        int cut = rest.size();
        while (cut > 0 && nameMetrics.horizontalAdvance(rest.left(cut)) > inner.width())
            cut = rest.lastIndexOf(u' ', cut - 1) > 0 ? rest.lastIndexOf(u' ', cut - 1) : cut - 1;
        if (cut <= 0)
            cut = 1;
        lines << rest.left(cut).trimmed();
        rest = rest.mid(cut).trimmed();
    }
    const int blockHeight = int(lines.size()) * nameMetrics.height() + 4 + priceMetrics.height();
    int y = inner.top() + std::max(0, (inner.height() - blockHeight) / 2);
    painter.setPen(PosColors::darkText);
    painter.setFont(nameFont);
    for (const QString &line : lines) {
        // "250 g" keeps its order on right-to-left pages.
        painter.drawText(QRect(inner.left(), y, inner.width(), nameMetrics.height()), Qt::AlignCenter,
                         PosBidi::isolate(line));
        y += nameMetrics.height();
    }
    y += 4;
    painter.setPen(PosColors::brandRed);
    painter.setFont(priceFont);
    painter.drawText(QRect(inner.left(), y, inner.width(), priceMetrics.height()), Qt::AlignCenter,
                     priceMetrics.elidedText(m_price, Qt::ElideRight, inner.width()));
}

WeightVariantPicker::WeightVariantPicker(const QString &itemName, const QList<PosMenuItemVariantView> &variants,
                                         const QString &priceUnit,
                                         const ItemVariantPickerDialog::MoneyFormatter &formatMoney, QWidget *parent)
    : VariantPickerFrame(Look{PosColors::white, 20, 440}, parent)
    , m_columns(VariantPickerSelection::weightGridColumns(int(variants.size())))
{
    setObjectName(QStringLiteral("variantPickerWeight"));
    const PosL10n &l10n = posL10n();
    auto *band = new VariantPickerBand(true, 20, headerBox()->parentWidget());
    auto *bandBox = new QVBoxLayout(band);
    bandBox->setContentsMargins(0, 0, 0, 0);
    headerBox()->addWidget(band);
    m_close = variantPickerHeader(bandBox, true, QStringLiteral("scale"), l10n.t(QStringLiteral("order.pickWeightTitle")),
                                  itemName);
    connect(m_close, &QToolButton::clicked, this, &VariantPickerFrame::cancelled);

    QLabel *hint = variantPickerLabel(l10n.t(QStringLiteral("order.pickWeightHint")), 13, 600, PosColors::greyText, body());
    hint->setObjectName(QStringLiteral("variantPickerHint"));
    hint->setAlignment(Qt::AlignCenter);
    bodyBox()->addWidget(hint);
    auto *grid = new QGridLayout;
    grid->setSpacing(10);
    const double ratio = m_columns == 2 ? 2.5 : 3.4;
    for (int i = 0; i < variants.size(); ++i) {
        const PosMenuItemVariantView &variant = variants.at(i);
        const QString name = variant.sizeKey().isEmpty() ? variant.label() : variant.sizeKey();
        auto *card = new WeightVariantCard(
            name, ItemVariantPickerDialog::priceText(formatMoney, variant.finalPrice(), priceUnit, layoutDirection()), ratio,
            body());
        card->setObjectName(QStringLiteral("weightVariantCard"));
        connect(card, &QAbstractButton::clicked, this, [this, variant] { emit chosen(variant); });
        grid->addWidget(card, i / m_columns, i % m_columns);
        m_cards << card;
    }
    for (int c = 0; c < m_columns; ++c)
        grid->setColumnStretch(c, 1);
    bodyBox()->addLayout(grid);
    bodyBox()->addStretch(1);

    m_cancel = variantPickerButton(l10n.t(QStringLiteral("common.cancel")),
                                   TableOrderUi::cartOutlinedBtn(PosColors::greyText, PosColors::cardBorder), 44, this);
    m_cancel->setObjectName(QStringLiteral("variantPickerCancel"));
    connect(m_cancel, &QPushButton::clicked, this, &VariantPickerFrame::cancelled);
    buttonRow()->addWidget(m_cancel);
}

// Colour and size.

ColorSwatch::ColorSwatch(const QString &colorKey, QWidget *parent)
    : QAbstractButton(parent)
    , m_key(colorKey)
    , m_color(menuColorFromString(colorKey))
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(colorKey);
    setToolTip(colorKey);
    setFont(variantPickerFont(this, 11, 800));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString ColorSwatch::face() const
{
    if (m_color)
        return QStringLiteral("fill");
    return m_key.isEmpty() ? QStringLiteral("texture") : QStringLiteral("text");
}

void ColorSwatch::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

QSize ColorSwatch::sizeHint() const
{
    if (face() != QLatin1String("text"))
        return {44, 44};
    return {std::max(44, fontMetrics().horizontalAdvance(m_key) + 20 + 4), 44};
}

void ColorSwatch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double outline = m_selected ? 2.5 : 1.2;
    const QColor outlineColor = m_selected ? PosColors::brandRed : PosColors::cardBorder;
    const QRectF box = QRectF(rect()).adjusted(outline / 2, outline / 2, -outline / 2, -outline / 2);
    QPainterPath shape;
    shape.addRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.fillPath(shape, PosColors::white);
    painter.setPen(QPen(outlineColor, outline));
    painter.drawPath(shape);
    const QString kind = face();
    if (kind == QLatin1String("fill")) {
        const QRectF dot(rect().center().x() - 13.5, rect().center().y() - 13.5, 28, 28);
        painter.setPen(QPen(QColor(0, 0, 0, 26), 1));
        painter.setBrush(*m_color);
        painter.drawEllipse(dot);
    } else if (kind == QLatin1String("texture")) {
        PosIcons::paint(painter, QRectF(rect()), QStringLiteral("texture"), PosColors::greyText, 22);
    } else {
        painter.setPen(PosColors::darkText);
        painter.setFont(font());
        painter.drawText(rect().adjusted(10, 0, -10, 0), Qt::AlignCenter | Qt::TextSingleLine,
                         PosBidi::isolate(fontMetrics().elidedText(m_key, Qt::ElideRight, width() - 20)));
    }
}

SizeChip::SizeChip(const QString &sizeKey, const QString &text, QWidget *parent)
    : QAbstractButton(parent)
    , m_key(sizeKey)
{
    setText(text);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setFont(variantPickerFont(this, 13, 800));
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
    return {std::max(56, fontMetrics().horizontalAdvance(text()) + 32), 44};
}

void SizeChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double border = m_selected ? 2 : 1;
    const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    QPainterPath pill;
    pill.addRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.fillPath(pill, m_selected ? PosColors::withAlpha(PosColors::brandRed, 0.12) : PosColors::white);
    painter.setPen(QPen(m_selected ? PosColors::brandRed : PosColors::cardBorder, border));
    painter.drawPath(pill);
    painter.setPen(m_selected ? PosColors::brandRed : PosColors::darkText);
    painter.setFont(font());
    painter.drawText(rect().adjusted(12, 0, -12, 0), Qt::AlignCenter | Qt::TextSingleLine,
                     PosBidi::isolate(fontMetrics().elidedText(text(), Qt::ElideRight, width() - 24)));
}

ColorSizeVariantPicker::ColorSizeVariantPicker(const QString &itemName, const QList<PosMenuItemVariantView> &variants,
                                               const QString &priceUnit,
                                               const ItemVariantPickerDialog::MoneyFormatter &formatMoney,
                                               QWidget *parent)
    : VariantPickerFrame(Look{kVariantPickerFrameTint, 18, 460}, parent)
    , m_selection(variants)
    , m_priceUnit(priceUnit)
    , m_format(formatMoney)
{
    setObjectName(QStringLiteral("variantPickerColorSize"));
    const PosL10n &l10n = posL10n();
    auto *band = new VariantPickerBand(false, 18, headerBox()->parentWidget());
    auto *bandBox = new QVBoxLayout(band);
    bandBox->setContentsMargins(0, 0, 0, 1);
    headerBox()->addWidget(band);
    m_close = variantPickerHeader(bandBox, false, QStringLiteral("palette"),
                                  l10n.t(QStringLiteral("order.pickColorSizeTitle")), itemName);
    connect(m_close, &QToolButton::clicked, this, &VariantPickerFrame::cancelled);

    QLabel *hint = variantPickerLabel(l10n.t(QStringLiteral("order.pickColorSizeHint")), 13, 600, PosColors::greyText,
                                      body());
    hint->setObjectName(QStringLiteral("variantPickerHint"));
    bodyBox()->addWidget(hint);
    bodyBox()->addWidget(variantPickerLabel(l10n.t(QStringLiteral("order.pickColorLabel")), 13, 800,
                                            PosColors::darkText, body()));

    // One line of swatches that scrolls sideways.
    auto *swatchScroll = new QScrollArea(body());
    swatchScroll->setObjectName(QStringLiteral("variantSwatchRow"));
    swatchScroll->setFrameShape(QFrame::NoFrame);
    swatchScroll->setFixedHeight(52);
    swatchScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    swatchScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    swatchScroll->setWidgetResizable(true);
    swatchScroll->setFocusPolicy(Qt::NoFocus);
    posEnableFingerScroll(swatchScroll);
    auto *swatchLine = new QWidget;
    auto *swatchBox = new QHBoxLayout(swatchLine);
    swatchBox->setContentsMargins(0, 4, 0, 4);
    swatchBox->setSpacing(10);
    for (const QString &key : m_selection.colorKeys()) {
        auto *swatch = new ColorSwatch(key, swatchLine);
        swatch->setObjectName(QStringLiteral("variantColorSwatch"));
        connect(swatch, &QAbstractButton::clicked, this, [this, key] {
            m_selection.selectColor(key);
            rebuildChips();
            refresh();
        });
        swatchBox->addWidget(swatch);
        m_swatches << swatch;
    }
    swatchBox->addStretch(1);
    swatchScroll->setWidget(swatchLine);
    swatchScroll->viewport()->setAutoFillBackground(false);
    swatchLine->setAutoFillBackground(false);
    bodyBox()->addWidget(swatchScroll);

    bodyBox()->addWidget(variantPickerLabel(l10n.t(QStringLiteral("order.pickSizeLabel")), 13, 800,
                                            PosColors::darkText, body()));
    m_chipBox = new QWidget(body());
    m_chipBox->setObjectName(QStringLiteral("variantSizeChips"));
    m_chipFlow = new PosFlowLayout(m_chipBox, 8, 8);
    m_chipFlow->setContentsMargins(0, 0, 0, 0);
    bodyBox()->addWidget(m_chipBox);

    auto *totalBox = new PosDecoratedBox(
        PosBoxLook{.fill = PosColors::white, .radius = 12, .borderWidth = 1, .borderColor = PosColors::cardBorder},
        body());
    totalBox->setObjectName(QStringLiteral("variantTotalBox"));
    auto *totalRow = new QHBoxLayout(totalBox);
    totalRow->setContentsMargins(14, 10, 14, 10);
    totalRow->addWidget(variantPickerLabel(l10n.t(QStringLiteral("order.total")), 14, 700, PosColors::darkText,
                                           totalBox),
                        1);
    m_total = variantPickerLabel(QString(), 18, 900, PosColors::brandRed, totalBox);
    m_total->setObjectName(QStringLiteral("variantTotal"));
    m_total->setWordWrap(false);
    m_total->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    totalRow->addWidget(m_total);
    bodyBox()->addSpacing(4);
    bodyBox()->addWidget(totalBox);
    bodyBox()->addStretch(1);

    m_cancel = variantPickerButton(l10n.t(QStringLiteral("common.cancel")),
                                   [] {
                                       PosButtonLook look = TableOrderUi::cartOutlinedBtn(PosColors::greyText,
                                                                                          PosColors::cardBorder);
                                       look.radius = 12;
                                       return look;
                                   }(),
                                   46, this);
    m_cancel->setObjectName(QStringLiteral("variantPickerCancel"));
    connect(m_cancel, &QPushButton::clicked, this, &VariantPickerFrame::cancelled);
    m_add = variantPickerButton(l10n.t(QStringLiteral("order.addToOrder")),
                                [] {
                                    PosButtonLook look = TableOrderUi::cartFilledBtn(PosColors::brandRed);
                                    look.radius = 12;
                                    return look;
                                }(),
                                46, this);
    m_add->setObjectName(QStringLiteral("variantPickerAdd"));
    connect(m_add, &QPushButton::clicked, this, [this] {
        if (const std::optional<PosMenuItemVariantView> variant = m_selection.selected())
            emit chosen(*variant);
    });
    buttonRow()->addWidget(m_cancel, 1);
    buttonRow()->addWidget(m_add, 2);

    rebuildChips();
    refresh();
}

void ColorSizeVariantPicker::rebuildChips()
{
    for (SizeChip *chip : std::as_const(m_chips)) {
        m_chipFlow->removeWidget(chip);
        chip->deleteLater();
    }
    m_chips.clear();
    const QString oneSize = posL10n().t(QStringLiteral("order.oneSize"));
    for (const QString &key : m_selection.sizeKeys()) {
        auto *chip = new SizeChip(key, key.isEmpty() ? oneSize : key, m_chipBox);
        chip->setObjectName(QStringLiteral("variantSizeChip"));
        connect(chip, &QAbstractButton::clicked, this, [this, key] {
            m_selection.selectSize(key);
            refresh();
        });
        m_chipFlow->addWidget(chip);
        m_chips << chip;
    }
    updateGeometry();
}

void ColorSizeVariantPicker::refresh()
{
    for (ColorSwatch *swatch : std::as_const(m_swatches))
        swatch->setSelected(swatch->colorKey() == m_selection.colorKey());
    for (SizeChip *chip : std::as_const(m_chips))
        chip->setSelected(chip->sizeKey() == m_selection.sizeKey());
    const std::optional<PosMenuItemVariantView> variant = m_selection.selected();
    m_total->setText(variant ? ItemVariantPickerDialog::priceText(m_format, variant->finalPrice(), m_priceUnit,
                                                                 layoutDirection())
                             : QStringLiteral("—"));
    m_add->setEnabled(variant.has_value());
}
