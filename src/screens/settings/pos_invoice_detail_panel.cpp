/*
 * Turns one Content value into a widget tree for the area under an invoice row. setContent()
 * throws the old tree away and builds the one for the given state; the empty state has no tree.
 * The tree is placed by hand, not by a layout on the panel: it takes the panel's width and the
 * height it needs there, while the panel itself may be lower and cuts off the rest. The panel does
 * not announce a change of height, so its owner reads contentHeight() after setContent() and sizes
 * the panel itself.
 */
#include "screens/settings/pos_invoice_detail_panel.h"

#include "l10n/pos_bidi_isolate.h"
#include "l10n/pos_locale_controller.h"
#include "screens/settings/pos_report_section_parts.h"
#include "theme/pos_color_role.h"
#include "theme/pos_metrics.h"
#include "widgets/pos_elided_label.h"
#include "widgets/pos_flow_layout.h"
#include "widgets/pos_icon_view.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_progress_ring.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {


// A band of light grey (or another colour) behind its children.
class InvoiceDetailBand : public QWidget
{
public:
    // Without a border only the fill is painted; radius 0 gives square corners.
    InvoiceDetailBand(const QColor &fill, QWidget *parent, std::optional<QColor> border = std::nullopt, double radius = 0)
        : QWidget(parent)
        , m_fill(fill)
        , m_border(border)
        , m_radius(radius)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(m_border ? QPen(*m_border, 1) : Qt::NoPen);
        p.setBrush(m_fill);
        // With a border, the half pixel on each side puts the middle of the 1 pixel pen on the
        // middle of the outermost pixels, so the line stays sharp and inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
    }

private:
    QColor m_fill;
    std::optional<QColor> m_border;
    double m_radius;
};

// setContent() uses 1 for a settlement that is neither debt nor hospitality, 2 for debt and 3 for
// hospitality. The service type and the cashier pass 0, which like any other number gets the muted
// look.
ReportTagLook invoiceChipLook(int style)
{
    switch (style) {
    case 1:
        return {posRoleColor(PosColorRole::successStrong), posRoleColor(PosColorRole::successGround), posRoleColor(PosColorRole::successLine)};
    case 2:
        return {posRoleColor(PosColorRole::accent), posRoleColor(PosColorRole::accent, 0.08),
                posRoleColor(PosColorRole::accent, 0.3)};
    case 3:
        return {posRoleColor(PosColorRole::pending), posRoleColor(PosColorRole::pendingGround), posRoleColor(PosColorRole::pendingLine)};
    default:
        return {posRoleColor(PosColorRole::mutedText), posRoleColor(PosColorRole::softGround), posRoleColor(PosColorRole::line)};
    }
}

} // namespace

PosInvoiceDetailPanel::PosInvoiceDetailPanel(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("invoiceDetail"));
}

void PosInvoiceDetailPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The content gets its own full height, not the panel's, so it is not squeezed while the panel
    // grows or shrinks. A new width can wrap the text differently, so the height is worked out
    // again.
    if (m_content)
        m_content->setGeometry(0, 0, width(), contentHeight(width()));
}

// Wrapped text and the flow of chips get taller as the width shrinks, so a layout with such items
// is asked for its height at this width; otherwise the plain size hint serves. Without content the
// result is 0, and the area takes no room. The width need not be the one the panel has now.
int PosInvoiceDetailPanel::contentHeight(int width) const
{
    if (!m_content || !m_content->layout())
        return 0;
    QLayout *layout = m_content->layout();
    return layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : layout->totalSizeHint().height();
}

// Builds the content from scratch. In the detail state content.detail must be set, as it is
// dereferenced below; the failed state uses errorText alone. Texts are translated and directions
// applied at the time of the call, so the content follows a change of language or direction only
// after another call.
void PosInvoiceDetailPanel::setContent(const Content &content)
{
    m_state = content.state;
    // The old tree goes at once with its children, so a pointer taken from content() before is no
    // longer valid. The member must be null before the early return, because contentHeight() and
    // resizeEvent() test it.
    delete m_content;
    m_content = nullptr;
    if (content.state == State::empty)
        return;
    const PosL10n &l10n = posL10n();
    const Qt::LayoutDirection dir = layoutDirection();
    m_content = new QWidget(this);
    auto *outer = new QVBoxLayout(m_content);
    outer->setContentsMargins(PosPadding::none);
    outer->setSpacing(PosSpace::none);
    if (content.state == State::loading) {
        auto *band = new InvoiceDetailBand(posRoleColor(PosColorRole::softGround), m_content);
        // The outer layout has no margins, so this is also the height that contentHeight() gives
        // while loading, at any width.
        band->setFixedHeight(PosSize::loadingBand);
        auto *center = new QHBoxLayout(band);
        center->setContentsMargins(QMargins(PosSpace::none, PosSpace::hairline, PosSpace::none, PosSpace::hairline));
        auto *ring = new PosProgressRing(18, posRoleColor(PosColorRole::accent), 2.0, band);
        ring->setObjectName(QStringLiteral("detailRing"));
        center->addWidget(ring, 0, Qt::AlignCenter);
        outer->addWidget(band);
    } else if (content.state == State::failed) {
        QLabel *error = reportSectionLabel(content.errorText, PosTextSize::body, QFont::Normal, PosColorRole::danger, m_content);
        error->setObjectName(QStringLiteral("detailError"));
        error->setWordWrap(true);
        error->setContentsMargins(PosPadding::band);
        outer->addWidget(error);
    } else {
        const ReportInvoiceDetailView &d = *content.detail;
        auto *band = new InvoiceDetailBand(posRoleColor(PosColorRole::softGround), m_content);
        auto *column = new QVBoxLayout(band);
        column->setContentsMargins(PosPadding::blockBody);
        column->setSpacing(PosSpace::regular);
        // Chips.
        auto *chips = new QWidget(band);
        auto *flow = new PosFlowLayout(chips, 6, 6);
        flow->setContentsMargins(PosPadding::none);
        // Chips share one flow, so they move to a further line when the width runs out. The number
        // selects a look in invoiceChipLook().
        auto addChip = [&](const QString &text, int style, const char *name) {
            auto *chip = new ReportTag(QString(), text, invoiceChipLook(style), chips);
            chip->setObjectName(QString::fromLatin1(name));
            flow->addWidget(chip);
        };
        if (d.serviceTypeLabel && !d.serviceTypeLabel->isEmpty())
            addChip(*d.serviceTypeLabel, 0, "serviceChip");
        // Hospitality is tested before debt, so an invoice with both flags gets look 3. The badge
        // in the invoice rows is chosen in the same order, which keeps chip and badge in
        // agreement.
        if (d.settlementBadge && !d.settlementBadge->isEmpty())
            addChip(*d.settlementBadge, content.isHospitality ? 3 : content.isDebt ? 2 : 1, "settlementChip");
        // The name is isolated so that one written in the other direction does not pull the label
        // and the colon out of order.
        if (d.cashierName && !d.cashierName->isEmpty())
            addChip(l10n.t(QStringLiteral("reports.invoiceCashier")) + QStringLiteral(": ") + PosBidi::isolate(*d.cashierName),
                    0, "cashierChip");
        // An empty widget would still hold a place in the column and add its spacing above the
        // next block. The flow layout belongs to the widget and goes with it.
        if (flow->count() > 0)
            column->addWidget(chips);
        else
            delete chips;
        // The table note.
        const QString notes = d.notes.value_or(QString()).trimmed();
        // A missing note and one made of blanks both end up empty here and get no box.
        if (!notes.isEmpty()) {
            auto *box = new InvoiceDetailBand(posRoleColor(PosColorRole::attentionGround), band, posRoleColor(PosColorRole::attentionLine), PosRadius::control);
            auto *row = new QHBoxLayout(box);
            row->setContentsMargins(PosPadding::compactRow);
            row->setSpacing(PosSpace::small);
            row->addWidget(new PosIconView(PosIcons::stickyNote, 16, posRoleColor(PosColorRole::attention), box), 0, Qt::AlignTop);
            QLabel *text = reportSectionLabel(l10n.t(QStringLiteral("order.tableNote")) + QStringLiteral(": ") + notes, PosTextSize::body,
                                              QFont::Normal, PosColorRole::attention, box);
            text->setObjectName(QStringLiteral("detailNote"));
            text->setWordWrap(true);
            row->addWidget(text, 1);
            column->addWidget(box);
        }
        // The items.
        auto *items = new InvoiceDetailBand(posRoleColor(PosColorRole::surface), band, posRoleColor(PosColorRole::line), PosRadius::tile);
        items->setObjectName(QStringLiteral("itemsTable"));
        auto *grid = new QGridLayout(items);
        grid->setContentsMargins(PosPadding::none);
        grid->setHorizontalSpacing(PosSpace::small);
        grid->setVerticalSpacing(PosSpace::none);
        // Columns 1 to 4 hold the cells; 0 and 5 keep them 12 pixels from the borders.
        grid->setColumnMinimumWidth(0, 4);
        // The free width is shared 5 : 2 : 2 between name, price and amount. The quantity column
        // has a minimum of 44 and no share of its own.
        grid->setColumnStretch(1, 5);
        grid->setColumnMinimumWidth(2, 44);
        grid->setColumnStretch(3, 2);
        grid->setColumnStretch(4, 2);
        grid->setColumnMinimumWidth(5, 4);
        // The column number counts from 0 at the name, here and in cell() below; adding 1 skips
        // the edge column. The amount, number 3, so lands in grid column 4.
        auto head = [&](const QString &key, int col, Qt::Alignment align) {
            QLabel *label = reportSectionLabel(l10n.t(key), PosTextSize::caption, QFont::Bold, PosColorRole::mutedText, items);
            PosKit::setAlignment(label, align | Qt::AlignVCenter);
            label->setContentsMargins(PosPadding::cell);
            grid->addWidget(label, 0, col + 1);
        };
        head(QStringLiteral("reports.colItem"), 0, Qt::AlignLeading);
        head(QStringLiteral("reports.colQtyShort"), 1, Qt::AlignHCenter);
        head(QStringLiteral("reports.colPrice"), 2, Qt::AlignTrailing);
        head(QStringLiteral("reports.colAmount"), 3, Qt::AlignTrailing);
        for (int i = 0; i < d.lines.size(); ++i) {
            const ReportInvoiceLineView &line = d.lines.at(i);
            // Row 0 holds the heads, so line i stands in row i + 1. The first line is in row 1 and
            // gets the plain ground, the second is in row 2 and gets the grey one.
            const int r = i + 1;
            // A grid cell may hold several widgets, and of siblings the one created later lies on
            // top. The shade spans all six columns, so it has to be created before the cells of
            // its row or it would cover them.
            auto *shade = new InvoiceDetailBand(r % 2 == 0 ? posRoleColor(PosColorRole::softGround) : posRoleColor(PosColorRole::surface), items);
            grid->addWidget(shade, r, 0, 1, 6);
            auto *divider = new InvoiceDetailBand(posRoleColor(PosColorRole::line), items);
            divider->setFixedHeight(1);
            grid->addWidget(divider, r, 0, 1, 6, Qt::AlignTop);
            // Used for the name and again for the line total, so a hospitality line is marked at
            // both ends.
            const PosColorRole nameColour = line.isHospitality ? PosColorRole::pending : PosColorRole::text;
            auto *nameCell = new QWidget(items);
            auto *nameColumn = new QVBoxLayout(nameCell);
            nameColumn->setContentsMargins(PosPadding::nameCell);
            nameColumn->setSpacing(PosSpace::hairline);
            auto *name = new PosElidedLabel(line.name, 2, nameCell);
            name->setObjectName(QStringLiteral("lineName"));
            reportSectionColour(name, nameColour);
            nameColumn->addWidget(name);
            if (line.variantLabel && !line.variantLabel->isEmpty()) {
                auto *variant = new PosElidedLabel(*line.variantLabel, 1, nameCell);
                QFont f = variant->font();
                f.setPixelSize(PosTextSize::small);
                variant->setFont(f);
                reportSectionColour(variant, PosColorRole::mutedText);
                nameColumn->addWidget(variant);
            }
            if (line.notes && !line.notes->isEmpty()) {
                auto *note = new PosElidedLabel(*line.notes, 1, nameCell);
                QFont f = note->font();
                f.setPixelSize(PosTextSize::small);
                f.setItalic(true);
                note->setFont(f);
                reportSectionColour(note, PosColorRole::mutedText);
                nameColumn->addWidget(note);
            }
            grid->addWidget(nameCell, r, 1);
            // Hands the label back so that the caller can go on with it, as the line total does to
            // set its object name.
            auto cell = [&](const QString &text, int col, Qt::Alignment align, PosColorRole colour, bool bold) {
                auto *label = new PosElidedLabel(text, 1, items);
                label->setHorizontalAlignment(align);
                QFont f = label->font();
                f.setPixelSize(PosTextSize::body);
                f.setBold(bold);
                label->setFont(f);
                reportSectionColour(label, colour);
                grid->addWidget(label, r, col + 1, Qt::AlignVCenter);
                return label;
            };
            // The figures are isolated as left-to-right text, so that their digits and signs keep
            // their order in a right-to-left table.
            cell(PosBidi::isolateLtr(line.qtyLabel), 1, Qt::AlignHCenter, PosColorRole::text, false);
            cell(PosBidi::isolateLtr(line.unitPriceLabel), 2, Qt::AlignTrailing, PosColorRole::text, false);
            cell(PosBidi::isolateLtr(line.lineTotalLabel), 3, Qt::AlignTrailing, nameColour, true)
                ->setObjectName(QStringLiteral("lineTotal"));
        }
        column->addWidget(items);
        QLabel *caption = reportSectionLabel(
            l10n.t(QStringLiteral("reports.invoiceItemsCurrency"), {{QStringLiteral("base"), content.baseCurrencyName}}), PosTextSize::small,
            QFont::Normal, PosColorRole::mutedText, band);
        caption->setObjectName(QStringLiteral("itemsCurrency"));
        column->addWidget(caption);
        // The totals.
        auto *totals = new InvoiceDetailBand(posRoleColor(PosColorRole::surface), band, posRoleColor(PosColorRole::line), PosRadius::tile);
        totals->setObjectName(QStringLiteral("totals"));
        auto *lines = new QVBoxLayout(totals);
        lines->setContentsMargins(PosPadding::box);
        lines->setSpacing(PosSpace::lineGap);
        // The label gets the given object name and the amount the same name with "Value" after it,
        // such as "discount" and "discountValue". The row layout has no parent until addLayout()
        // hands it over.
        auto addLine = [&](const QString &label, const QString &value, const char *name) {
            auto *row = new QHBoxLayout;
            QLabel *l = reportSectionLabel(label, PosTextSize::body, QFont::Normal, PosColorRole::mutedText, totals);
            QLabel *v = reportSectionLabel(reportAmountText(value, dir), PosTextSize::body, QFont::DemiBold, PosColorRole::text, totals);
            l->setObjectName(QString::fromLatin1(name));
            v->setObjectName(QString::fromLatin1(name) + QStringLiteral("Value"));
            row->addWidget(l, 1);
            row->addWidget(v);
            lines->addLayout(row);
        };
        // These lines depend on the field being set, not on its text: a value that is present but
        // empty still gets its line, unlike the chips above. The total is shown in every case.
        if (d.subtotalLabel)
            addLine(l10n.t(QStringLiteral("order.subtotal")), *d.subtotalLabel, "subtotal");
        if (d.discountLabel)
            addLine(l10n.t(QStringLiteral("order.discount")), *d.discountLabel, "discount");
        // A tax the server names with a blank label still gets a caption: the tax's own name.
        const auto taxCaption = [&l10n](const std::optional<QString> &label, const char *key) {
            // Trimming serves the test alone; a label with text in it is shown as it came.
            return label && !label->trimmed().isEmpty() ? *label : l10n.t(QString::fromLatin1(key));
        };
        // The amount decides whether a tax is listed, the label only what it is called.
        if (d.taxStateAmount)
            addLine(taxCaption(d.taxStateLabel, "settings.taxState"), *d.taxStateAmount, "taxState");
        if (d.taxServiceAmount)
            addLine(taxCaption(d.taxServiceLabel, "settings.taxService"), *d.taxServiceAmount, "taxService");
        auto *divider = new InvoiceDetailBand(posRoleColor(PosColorRole::line), totals);
        divider->setFixedHeight(1);
        lines->addWidget(divider);
        {
            auto *row = new QHBoxLayout;
            // Built by hand because its texts are larger and coloured differently from those of
            // addLine(). The object names follow the same pattern.
            QLabel *l = reportSectionLabel(l10n.t(QStringLiteral("order.total")), PosTextSize::regular, QFont::Bold, PosColorRole::text, totals);
            QLabel *v = reportSectionLabel(reportAmountText(d.totalLabel, dir), PosTextSize::heading, QFont::Black, PosColorRole::success,
                                           totals);
            l->setObjectName(QStringLiteral("total"));
            v->setObjectName(QStringLiteral("totalValue"));
            row->addWidget(l, 1);
            row->addWidget(v);
            lines->addLayout(row);
        }
        if (d.paymentsLabel)
            addLine(l10n.t(QStringLiteral("receiptLayout.showPaid")), *d.paymentsLabel, "paid");
        column->addWidget(totals);
        outer->addWidget(band);
    }
    // The panel has no layout, so the content is placed here too: resizeEvent() does not run when
    // the new content leaves the panel's size as it was.
    m_content->setGeometry(0, 0, width(), contentHeight(width()));
    // A child created after its parent was shown stays hidden until it is shown explicitly.
    m_content->show();
}

#include "moc_pos_invoice_detail_panel.cpp"
