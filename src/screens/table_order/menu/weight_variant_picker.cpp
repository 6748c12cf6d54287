/*
 * Draws a grid of weight options as painted cards and reports the one tapped. The picker builds a
 * card for each variant, with the name and price text worked out up front, and lays them out in
 * one or two columns. A click emits chosen with that card's variant, and the cancel button emits
 * cancelled; the picker itself keeps no selection. Each card derives its height from its width,
 * then fits the name and price into what it gets at paint time.
 */
#include "screens/table_order/menu/weight_variant_picker.h"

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
    // The floor of 56 matters on narrow cards: at ratio 2.5 a width of 180 gives 72, while at 3.4
    // it gives 53 and is raised to 56.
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
    // Half a pixel in, so that the outline, centred on the path, is hardly clipped at the widget's
    // edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, PosRadius::panel, PosRadius::panel);
    painter.fillPath(path, isDown() ? posRoleColor(PosColorRole::accent, 0.08) : posRoleColor(PosColorRole::surface));
    painter.setPen(QPen(posRoleColor(isDown() ? PosColorRole::accent : PosColorRole::line), 1.2));
    painter.drawPath(path);

    const QFont nameFont = VariantPickerParts::font(this, PosTextSize::emphasis, 800);
    const QFont priceFont = VariantPickerParts::font(this, PosTextSize::body, 800);
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics priceMetrics(priceFont);
    const QRect inner = rect().adjusted(10, 6, -10, -6);
    // The name on at most two lines, cut with an ellipsis, then the price.
    QStringList lines;
    QString rest = text().simplified();
    for (int line = 0; line < 2 && !rest.isEmpty(); ++line) {
        // The last allowed line takes all that is left, cut if need be; an earlier line takes it
        // only when it fits whole.
        if (line == 1 || nameMetrics.horizontalAdvance(rest) <= inner.width()) {
            lines << nameMetrics.elidedText(rest, Qt::ElideRight, inner.width());
            break;
        }
        int cut = rest.size();
        // Steps back to the previous space, or one character where there is none, until the start
        // fits. If "Large bag 250 g" is too wide, cut goes from 15 to 13 and then 9, giving "Large
        // bag" with "250 g" left over.
        while (cut > 0 && nameMetrics.horizontalAdvance(rest.left(cut)) > inner.width())
            cut = rest.lastIndexOf(u' ', cut - 1) > 0 ? rest.lastIndexOf(u' ', cut - 1) : cut - 1;
        // At least one character is taken even when none fits the width.
        if (cut <= 0)
            cut = 1;
        lines << rest.left(cut).trimmed();
        rest = rest.mid(cut).trimmed();
    }
    // The 4 is the gap before the price and must match the step added to y below.
    const int blockHeight = int(lines.size()) * nameMetrics.height() + 4 + priceMetrics.height();
    // A block taller than the card's inside starts at its top instead of above it.
    int y = inner.top() + std::max(0, (inner.height() - blockHeight) / 2);
    painter.setPen(posRoleColor(PosColorRole::text));
    painter.setFont(nameFont);
    for (const QString &line : lines) {
        // "250 g" keeps its order on right-to-left pages.
        painter.drawText(QRect(inner.left(), y, inner.width(), nameMetrics.height()), Qt::AlignCenter,
                         PosBidi::isolate(line));
        y += nameMetrics.height();
    }
    y += 4;
    painter.setPen(posRoleColor(PosColorRole::accent));
    painter.setFont(priceFont);
    painter.drawText(QRect(inner.left(), y, inner.width(), priceMetrics.height()), Qt::AlignCenter,
                     priceMetrics.elidedText(m_price, Qt::ElideRight, inner.width()));
}

WeightVariantPicker::WeightVariantPicker(const QList<PosMenuItemVariantView> &variants, const QString &priceUnit,
                                         const ItemVariantPickerDialog::MoneyFormatter &formatMoney, QWidget *parent)
    : VariantPickerFrame(parent)
    , m_columns(VariantPickerSelection::weightGridColumns(int(variants.size())))
{
    setObjectName(QStringLiteral("variantPickerWeight"));
    const PosL10n &l10n = posL10n();
    QLabel *hint =
        VariantPickerParts::label(l10n.t(QStringLiteral("order.pickWeightHint")), PosTextSize::body, 600, PosColorRole::mutedText, this);
    hint->setObjectName(QStringLiteral("variantPickerHint"));
    hint->setAlignment(Qt::AlignCenter);
    bodyBox()->addWidget(hint);
    auto *grid = new QGridLayout;
    grid->setSpacing(PosSpace::regular);
    // A higher ratio makes a flatter card, so the single wide column doesn't grow tall: 340 wide
    // gives 100 high at 3.4, against 136 at 2.5.
    const double ratio = m_columns == 2 ? 2.5 : 3.4;
    for (int i = 0; i < variants.size(); ++i) {
        const PosMenuItemVariantView &variant = variants.at(i);
        const QString name = variant.sizeKey().isEmpty() ? variant.label() : variant.sizeKey();
        auto *card = new WeightVariantCard(
            name, ItemVariantPickerDialog::priceText(formatMoney, variant.finalPrice(), priceUnit, layoutDirection()), ratio,
            this);
        card->setObjectName(QStringLiteral("weightVariantCard"));
        // Captures a copy of the variant, since the list passed in need not outlive the
        // constructor.
        connect(card, &QAbstractButton::clicked, this, [this, variant] { emit chosen(variant); });
        // Filled row by row: with two columns, index 3 lands in row 1, column 1.
        grid->addWidget(card, i / m_columns, i % m_columns);
        m_cards << card;
    }
    for (int c = 0; c < m_columns; ++c)
        grid->setColumnStretch(c, 1);
    bodyBox()->addLayout(grid);
    bodyBox()->addStretch(1);

    m_cancel = addAction(l10n.t(QStringLiteral("common.cancel")),
                         TableOrderDialogLooks::quietAction(), QStringLiteral("variantPickerCancel"));
    m_cancel->setFocusPolicy(Qt::NoFocus);
    connect(m_cancel, &QPushButton::clicked, this, &VariantPickerFrame::cancelled);
}

#include "moc_weight_variant_picker.cpp"
