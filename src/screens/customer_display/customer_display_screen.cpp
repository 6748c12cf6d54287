/*
 * Shows an order to the customer as a header, a middle part that swaps the line cards for an
 * empty-cart text, and a footer of totals. A snapshot put into the value object emits changed(),
 * which runs the screen's apply(): it fills the model, picks the middle page and writes the
 * totals. The model keeps its own lines and currency, and the delegate reads them from there to
 * measure and paint each card. Measuring and painting use the same fonts and spacings, so a change
 * to one has to be made in the other.
 */
#include "screens/customer_display/customer_display_screen.h"

#include "core/pos_whole_number.h"
#include "l10n/pos_bidi_isolate.h"
#include "theme/pos_color_role.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "util/pos_money_text.h"
#include "widgets/pos_icon_view.h"
#include "widgets/pos_icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The totals sit over the screen's bottom edge with room below.
constexpr QMargins kDisplayFooterPadding{32, 18, 32, 22};

// The list's bottom edge runs close to the totals below it.
constexpr QMargins kDisplayListPadding{24, 20, 24, 10};

// Read from a step or two away: wider than a till's panels.
constexpr QMargins kDisplayHeaderPadding{32, 22, 32, 22};
// Kept free on all four sides inside a card. sizeHint() adds it twice to the height and paint()
// takes it off each edge.
constexpr int kDisplayCardPadding = 18;
constexpr int kDisplayNamePx = PosDisplayTextSize::line;
constexpr int kDisplaySubtitlePx = PosDisplayTextSize::subtitle;
constexpr int kDisplayAmountPx = PosDisplayTextSize::figure;
constexpr int kDisplayPillPx = PosTextSize::title;

// Works on a copy of the base font, so family and other traits stay. The delegate passes
// option.font both when measuring and when painting, which keeps the two in step.
QFont customerDisplayFont(const QFont &base, int pixelSize, QFont::Weight weight)
{
    QFont f = base;
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    return f;
}

QLabel *customerDisplayLabel(const QString &text, int pixelSize, QFont::Weight weight, PosColorRole color,
                             QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Order and translation texts may hold characters such as "<"; plain text keeps the label from
    // reading them as markup, also for values set later with setText().
    label->setTextFormat(Qt::PlainText);
    label->setFont(customerDisplayFont(label->font(), pixelSize, weight));
    setPosRole(label, posTextRole(color));
    return label;
}

// A white strip, the header's or the footer's.
QFrame *customerDisplayPanel(QWidget *parent)
{
    auto *panel = new QFrame(parent);
    panel->setAutoFillBackground(true);
    panel->setAttribute(Qt::WA_StyledBackground);
    setPosRole(panel, PosRoles::surface);
    return panel;
}

} // namespace

CustomerDisplaySnapshotValue::CustomerDisplaySnapshotValue(QObject *parent)
    : QObject(parent)
{
}

// Stores before it emits, because the listener reads the value back through snapshot(). There is
// no comparison with the old one, so an equal snapshot also causes a redraw.
void CustomerDisplaySnapshotValue::setSnapshot(CustomerDisplaySnapshot snapshot)
{
    m_snapshot = std::move(snapshot);
    emit changed();
}

void CustomerDisplayLinesModel::setSnapshot(const CustomerDisplaySnapshot &snapshot)
{
    // A full reset makes the view ask again for the row count and the row heights, which change
    // when a line gains or loses its subtitle. Lines and currency must both change between begin
    // and end.
    beginResetModel();
    m_lines = snapshot.lines();
    m_currency = snapshot.currencySymbol();
    endResetModel();
}

int CustomerDisplayLinesModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant CustomerDisplayLinesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_lines.size())
        return {};
    // The delegate paints from line(), not from here; the name is given out for accessibility and
    // other readers of the standard roles.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return m_lines[index.row()].name();
    return {};
}

// The height comes from the name and, if there is one, the subtitle. With a name 40 high and a
// subtitle 24 high it is 40 + 4 + 24 + 36 + 10 = 114; without the subtitle it is 86.
QSize CustomerDisplayLineDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The cast is unchecked: the index has to come straight from a CustomerDisplayLinesModel, so a
    // proxy model between view and model would break this and paint().
    const auto *model = static_cast<const CustomerDisplayLinesModel *>(index.model());
    const CustomerDisplayLine &line = model->line(index.row());
    const QFontMetrics name(customerDisplayFont(option.font, kDisplayNamePx, QFont::Black));
    int height = name.height();
    if (!line.subtitle().value_or(QString()).trimmed().isEmpty())
        height += 4 + QFontMetrics(customerDisplayFont(option.font, kDisplaySubtitlePx, QFont::Normal)).height();
    // The gap belongs to the row's height; paint() leaves it empty below the card.
    return QSize(option.rect.width(), height + 2 * kDisplayCardPadding + gap);
}

// Lays the parts out in left-to-right coordinates first, pill, then amount, then the text in what
// remains, and mirrors each rectangle inside the card with visualRect() for right-to-left.
void CustomerDisplayLineDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    const auto *model = static_cast<const CustomerDisplayLinesModel *>(index.model());
    const CustomerDisplayLine &line = model->line(index.row());
    const Qt::LayoutDirection dir = option.direction;
    // The view uses one painter for its rows, so pen, brush, font and direction are put back by
    // the restore() at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setLayoutDirection(dir);
    const QRect card = option.rect.adjusted(0, 0, 0, -gap);
    painter->setPen(QPen(posRoleColor(PosColorRole::line), 1));
    painter->setBrush(posRoleColor(PosColorRole::surface));
    // A pen one pixel wide is centred on its path. Moving the path in by half a pixel keeps the
    // border on whole pixels and inside the card.
    painter->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), PosRadius::dialog, PosRadius::dialog);

    const QRect inner = card.adjusted(kDisplayCardPadding, kDisplayCardPadding, -kDisplayCardPadding, -kDisplayCardPadding);
    // The quantity pill at the start.
    const QFont pillFont = customerDisplayFont(option.font, kDisplayPillPx, QFont::Black);
    const QString qty = CustomerDisplayScreen::quantityLabel(line.qty());
    const QFontMetrics pillMetrics(pillFont);
    // Leaves 12 pixels on each side of the text and, in the next line, 5 above and below. Half the
    // height as corner radius then makes the ends round.
    const int pillW = pillMetrics.horizontalAdvance(qty) + 24;
    const int pillH = pillMetrics.height() + 10;
    const QRect pillLogical(inner.left(), inner.center().y() - pillH / 2, pillW, pillH);
    // With an inner area 0 to 399 and a pill 60 wide, the pill starts at 0 in left-to-right and at
    // 340 in right-to-left.
    const QRect pill = QStyle::visualRect(dir, inner, pillLogical);
    painter->setPen(Qt::NoPen);
    painter->setBrush(posRoleColor(PosColorRole::accent, 0.1));
    painter->drawRoundedRect(pill, pillH / 2.0, pillH / 2.0);
    painter->setFont(pillFont);
    painter->setPen(posRoleColor(PosColorRole::accent));
    painter->drawText(pill, Qt::AlignCenter, PosBidi::isolateLtr(qty));

    // The line total at the end.
    const QFont amountFont = customerDisplayFont(option.font, kDisplayAmountPx, QFont::Bold);
    const QString amount = CustomerDisplayScreen::moneyText(line.lineTotal(), model->currency());
    const int amountW = QFontMetrics(amountFont).horizontalAdvance(amount) + 4;
    // QRect::right() is the last pixel inside, hence the + 1: with inner ending at 399 and an
    // amount 100 wide, it starts at 300 and ends at 399.
    const QRect amountLogical(inner.right() - amountW + 1, inner.top(), amountW, inner.height());
    painter->setFont(amountFont);
    painter->setPen(posRoleColor(PosColorRole::text));
    painter->drawText(QStyle::visualRect(dir, inner, amountLogical), Qt::AlignVCenter | Qt::AlignHCenter,
                      PosBidi::isolateAmount(CustomerDisplayScreen::moneyText(line.lineTotal(), QString()),
                                             model->currency(), dir));

    // The name, and the subtitle below it, between the two.
    const QRect textLogical(pillLogical.right() + 16, inner.top(), amountLogical.left() - pillLogical.right() - 32,
                            inner.height());
    // Takes what pill and amount leave over: with the pill's right edge at 59 and the amount
    // starting at 300, the text starts at 75 and is 209 wide. Longer texts are elided to this
    // width, so they cannot run into the amount.
    const QRect textRect = QStyle::visualRect(dir, inner, textLogical);
    const QFont nameFont = customerDisplayFont(option.font, kDisplayNamePx, QFont::Black);
    const QString subtitle = line.subtitle().value_or(QString()).trimmed();
    // The painter's direction mirrors it: the leading edge of the card.
    const Qt::Alignment side = Qt::AlignLeft;
    painter->setFont(nameFont);
    painter->setPen(posRoleColor(PosColorRole::text));
    const QFontMetrics nameMetrics(nameFont);
    const int nameH = nameMetrics.height();
    // With a subtitle the text starts at the top, since sizeHint() made the inner height just
    // name, 4 pixels and subtitle. A name alone is centred.
    int top = textRect.top();
    if (subtitle.isEmpty())
        top = textRect.center().y() - nameH / 2;
    painter->drawText(QRect(textRect.left(), top, textRect.width(), nameH), side | Qt::AlignVCenter,
                      nameMetrics.elidedText(line.name(), Qt::ElideRight, textRect.width()));
    if (!subtitle.isEmpty()) {
        const QFont subFont = customerDisplayFont(option.font, kDisplaySubtitlePx, QFont::Normal);
        const QFontMetrics subMetrics(subFont);
        painter->setFont(subFont);
        painter->setPen(posRoleColor(PosColorRole::mutedText));
        painter->drawText(QRect(textRect.left(), top + nameH + 4, textRect.width(), subMetrics.height()),
                          side | Qt::AlignVCenter, subMetrics.elidedText(subtitle, Qt::ElideRight, textRect.width()));
    }
    painter->restore();
}

// Builds the widgets once and takes the translated texts here; later only values change. The value
// object must not be null and is not owned by the screen.
CustomerDisplayScreen::CustomerDisplayScreen(CustomerDisplaySnapshotValue *value, PosL10n l10n, QWidget *parent)
    : QWidget(parent)
    , m_value(value)
    , m_l10n(l10n)
    , m_model(new CustomerDisplayLinesModel(this))
{
    setObjectName(QStringLiteral("customerDisplayScreen"));
    setAutoFillBackground(true);
    setAttribute(Qt::WA_StyledBackground);
    setPosRole(this, PosRoles::pageGround);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(PosPadding::none);
    column->setSpacing(PosSpace::none);

    QFrame *header = customerDisplayPanel(this);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(kDisplayHeaderPadding);
    headerRow->setSpacing(PosSpace::large);
    headerRow->addWidget(new PosIconView(PosIcons::receiptLong, 44, posRoleColor(PosColorRole::accent), header));
    headerRow->addWidget(customerDisplayLabel(m_l10n.t(QStringLiteral("order.marketOrderTitle")), PosDisplayTextSize::title,
                                              QFont::Black, PosColorRole::text, header),
                         1);
    column->addWidget(header);

    // Page 0 is the list and page 1 the empty-cart text. apply() and showsEmptyCart() rely on this
    // order of adding.
    m_middle = new QStackedWidget(this);
    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("customerDisplayLines"));
    m_list->setModel(m_model);
    // setItemDelegate() does not take ownership; the list as parent deletes the delegate.
    m_list->setItemDelegate(new CustomerDisplayLineDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Cards with a subtitle are taller, so the view must ask for each row's size instead of
    // reusing the first one.
    m_list->setUniformItemSizes(false);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    m_list->setContentsMargins(PosPadding::none);
    auto *listHolder = new QWidget(m_middle);
    auto *holderLayout = new QVBoxLayout(listHolder);
    holderLayout->setContentsMargins(kDisplayListPadding);
    holderLayout->addWidget(m_list);
    m_middle->addWidget(listHolder);
    m_empty = customerDisplayLabel(m_l10n.t(QStringLiteral("order.emptyCart")), PosDisplayTextSize::line, QFont::Bold,
                                   PosColorRole::mutedText, m_middle);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_middle->addWidget(m_empty);
    column->addWidget(m_middle, 1);

    QFrame *footer = customerDisplayPanel(this);
    auto *footerColumn = new QVBoxLayout(footer);
    footerColumn->setContentsMargins(kDisplayFooterPadding);
    footerColumn->setSpacing(PosSpace::small);
    // Adds a caption and value in the same style, hands the value label out through valueOut and
    // returns the whole row, so that the discount can be hidden together with its caption.
    auto addRow = [&](const QString &key, int px, QFont::Weight weight, PosColorRole color, QLabel **valueOut) {
        auto *row = new QWidget(footer);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(PosPadding::none);
        rowLayout->addWidget(customerDisplayLabel(m_l10n.t(key), px, weight, color, row), 1);
        *valueOut = customerDisplayLabel(QString(), px, weight, color, row);
        rowLayout->addWidget(*valueOut);
        footerColumn->addWidget(row);
        return row;
    };
    addRow(QStringLiteral("order.subtotal"), PosDisplayTextSize::figure, QFont::DemiBold, PosColorRole::chipText, &m_subtotal);
    m_discountRow = addRow(QStringLiteral("order.discount"), PosDisplayTextSize::figure, QFont::DemiBold, PosColorRole::chipText,
                           &m_discount);
    auto *divider = new QFrame(footer);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(PosLine::hairline);
    // A plain HLine frame is drawn in the palette's WindowText colour, so the line colour goes
    // there.
    QPalette line = divider->palette();
    line.setColor(QPalette::WindowText, posRoleColor(PosColorRole::line));
    divider->setPalette(line);
    footerColumn->addWidget(divider);
    addRow(QStringLiteral("order.total"), PosDisplayTextSize::total, QFont::Black, PosColorRole::accent, &m_total);
    column->addWidget(footer);

    connect(m_value, &CustomerDisplaySnapshotValue::changed, this, &CustomerDisplayScreen::apply);
    // changed() reports only later snapshots; this call shows the one already held.
    apply();
}

QString CustomerDisplayScreen::quantityLabel(double qty)
{
    // 2.0 gives "×2" and 1.5 gives "×1.50"; 2.999 is not whole and gives "×3.00". A whole quantity
    // for which truncated() returns nothing also takes the two-decimal form.
    const std::optional<qint64> whole = qty == std::floor(qty) ? PosWholeNumber::truncated<qint64>(qty) : std::nullopt;
    return QStringLiteral("×") + (whole ? QString::number(*whole) : QString::number(qty, 'f', 2));
}

QString CustomerDisplayScreen::moneyText(double amount, const QString &currency)
{
    return PosMoneyText::withCurrency(amount, currency);
}

bool CustomerDisplayScreen::showsEmptyCart() const
{
    return m_middle->currentIndex() == 1;
}

void CustomerDisplayScreen::apply()
{
    const CustomerDisplaySnapshot &snapshot = m_value->snapshot();
    // The direction goes into the amount texts themselves, so it is read anew on each run.
    const Qt::LayoutDirection dir = layoutDirection();
    const QString currency = snapshot.currencySymbol();
    auto amount = [&](double value, const QString &sign = QString()) {
        // The sign is joined to the number before isolating, so that it stays with the digits in
        // right-to-left text.
        return PosBidi::isolateAmount(sign + PosMoneyText::grouped(value), currency, dir);
    };
    m_model->setSnapshot(snapshot);
    m_middle->setCurrentIndex(snapshot.lines().isEmpty() ? 1 : 0);
    m_subtotal->setText(amount(snapshot.subtotal()));
    m_discount->setText(amount(snapshot.discount(), QStringLiteral("- ")));
    // A zero or negative discount hides the row. Subtotal and total are shown as the snapshot
    // gives them; nothing is added up here.
    m_discountRow->setVisible(snapshot.discount() > 0);
    m_total->setText(amount(snapshot.total()));
}

#include "moc_customer_display_screen.cpp"
